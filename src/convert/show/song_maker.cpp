#include "convert/show/song_maker.h"

#include <fstream>
#include <iterator>

#include "convert/midi/printable_text.h"

namespace convert::show {
namespace {

// Songs are small; anything far larger than the show takes is refused
// without reading it whole.
constexpr std::uintmax_t read_limit = 64u << 20;

std::vector<std::uint8_t> read_song_file(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw SongError("cannot be read: " + error.message());
  if (size > read_limit) throw SongError("too long for a song file (" + std::to_string(size) + " bytes)");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || bytes.size() != size) throw SongError("cannot be read");
  return bytes;
}

}  // namespace

MadeSong make_song(const std::filesystem::path& file, InputKind kind, const SongTexts& texts) {
  std::vector<std::uint8_t> bytes = read_song_file(file);
  if (kind == InputKind::midi_song) return song_from_midi(bytes, file.filename().string(), texts);
  // The file as it is is checked first: a broken song stays refused for
  // what it is.
  checked_cmf(bytes);
  return texts.empty() ? checked_cmf(std::move(bytes)) : checked_cmf(with_texts(std::move(bytes), texts));
}

std::vector<std::uint8_t> with_texts(std::vector<std::uint8_t> cmf, const SongTexts& texts) {
  constexpr std::size_t kTitleAt = 0x0E, kComposerAt = 0x10, kHeaderEnd = 0x14;
  const auto put = [&cmf](std::size_t at, const std::string& text) {
    // Offset 0 is no text; an offset past 16 bits cannot be written (and
    // the show refuses a file so long).
    const std::size_t offset = text.empty() ? 0 : cmf.size();
    if (offset > 0xFFFF) return;
    if (!text.empty()) {
      cmf.insert(cmf.end(), text.begin(), text.end());
      cmf.push_back(0);
    }
    cmf[at] = static_cast<std::uint8_t>(offset & 0xFF);
    cmf[at + 1] = static_cast<std::uint8_t>(offset >> 8);
  };
  if (cmf.size() < kHeaderEnd) return cmf;
  if (texts.title) put(kTitleAt, midi::printable_text(*texts.title, 48));
  if (texts.composer) put(kComposerAt, midi::printable_text(*texts.composer, 60));
  return cmf;
}

}  // namespace convert::show
