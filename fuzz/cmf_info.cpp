// Any bytes as a CMF file for tambrix-cmf-info: read as a song or refused
// with a cause, never more; what is read is self-consistent and reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "convert/cmf/song_report.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const auto song = cmf::read_song(bytes, error);
  if (!song) {
    require(!error.empty());
    return 0;
  }
  const auto& music = song->parsed;
  require(music.end_offset <= size);
  require(song->music.size() == music.end_offset - song->layout.music_offset);
  for (std::size_t i = 0; i < music.events.size(); ++i) {
    require(music.events[i].offset < music.end_offset);
    require(music.events[i].tick <= music.end_tick);
    if (i > 0) require(music.events[i - 1].offset < music.events[i].offset);
  }
  const convert::cmf::SongReport report = convert::cmf::report_song(*song);
  require(report.notes.notes.size() == static_cast<std::size_t>(report.all.note_on));
  for (const auto& n : report.notes.notes) {
    require(n.on_tick <= n.off_tick && n.off_tick <= n.key_free_tick && n.key_free_tick <= music.end_tick);
  }
  require(report.notes.longest_polyphony <= report.all.note_on);
  const std::string text = convert::cmf::format_report("FUZZ.CMF", *song, report);
  require(text.rfind("FUZZ.CMF: CMF version ", 0) == 0);
  return 0;
}
