#include "convert/show/song_maker.h"
#include "format/cmf/cmf_reader.h"
#include "program/music/song_capacity.h"

namespace convert::show {
namespace {

unsigned word_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 1 < b.size() ? static_cast<unsigned>(b[at] | (b[at + 1] << 8)) : 0u;
}

// A header text as the show draws it: "_" shown as a blank.
std::string shown_text(std::string text) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

}  // namespace

MadeSong checked_cmf(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 'C' || bytes[1] != 'T' || bytes[2] != 'M' || bytes[3] != 'F')
    throw SongError("not a CMF music file (it does not begin with CTMF)");
  if (bytes.size() < 6 || static_cast<std::int16_t>(word_at(bytes, 4)) < 0x0101)
    throw SongError("an old-format CMF file (before version 1.1), which the show does not play");
  if (bytes.size() > kSongCapacity)
    throw SongError("too long for the show: " + std::to_string(bytes.size()) + " bytes, the show takes at most " +
                    std::to_string(kSongCapacity));
  // What passes the checks above the show plays, but a file its reader
  // cannot read to the end of its music (cut off, a block outside the file)
  // would have it read past the file's end.
  std::string error;
  const auto read = ::cmf::read_song(bytes, error);
  if (!read) throw SongError("a broken CMF file: " + error);
  MadeSong song;
  song.title = shown_text(read->title);
  song.composer = shown_text(read->composer);
  song.seconds = ::cmf::played_seconds(*read, read->parsed.end_tick);
  song.cmf = std::move(bytes);
  return song;
}

}  // namespace convert::show
