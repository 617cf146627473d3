#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/show/input_kind.h"
#include "convert/show/song_titles.h"
#include "program/music/song_capacity.h"

namespace convert::show {

// A song the maker cannot use; what() says why, for the user.
class SongError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input song made into what the show plays.
struct MadeSong {
  std::vector<std::uint8_t> cmf;  // the whole CMF file, as the show checks it
  std::string title, composer;    // its texts, as the show draws them
  double seconds = 0.0;           // how long it plays
  std::string note;               // what was changed, e.g. a cut; empty if nothing
};

// A song cut to fit the show has a note that begins so, up to its first
// "; ": where it was cut and why.
inline constexpr std::string_view cut_note_start = "cut at ";

// The one door for songs: a CMF is checked as the show checks it and taken
// as it is; a MIDI file is converted (cut to fit the show's limit where it
// is too long). The texts given take the place of the file's own. Throws
// SongError.
MadeSong make_song(const std::filesystem::path& file, InputKind kind, const SongTexts& texts = {});

// The CMF file with the texts given in place of its own: written after its
// music, the header pointing at them. The show draws them as printable
// ASCII (accents dropped), the title at most 48 characters, the composer 60.
std::vector<std::uint8_t> with_texts(std::vector<std::uint8_t> cmf, const SongTexts& texts);

// A CMF file as the show judges it: refused (SongError) when the show would
// refuse it (not "CTMF", a version before 1.1, longer than the song
// buffer), else its texts and length.
MadeSong checked_cmf(std::vector<std::uint8_t> bytes);

// A MIDI file (its bytes and its name as the user gave it) converted to
// CMF with the bank that comes with the program, cut at the bar line that
// gives the longest song that fits the show. Throws SongError.
MadeSong song_from_midi(const std::vector<std::uint8_t>& bytes, const std::string& file_name,
                        const SongTexts& texts = {});

}  // namespace convert::show
