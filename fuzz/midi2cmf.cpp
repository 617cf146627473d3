// The MIDI converter on arbitrary bytes: the first byte chooses the options
// (drum mode, --fit, --max-seconds), the rest is the MIDI file.
#include <cstddef>
#include <cstdint>

#include "convert/midi/midi_to_cmf.h"
#include "program/music/song_capacity.h"
#include "support/cmf_reader.h"
#include "support/genmidi_bank.h"

namespace {

bool printable_under_64(const std::string& s) {
  if (s.size() >= 64) return false;
  for (const char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const convert::bank::Bank bank = testing_support::marked_bank();
  convert::midi::ConvertOptions options;
  options.drums = (data[0] & 1) != 0 ? convert::midi::DrumMode::rhythm : convert::midi::DrumMode::melodic;
  options.fit = (data[0] & 2) != 0;
  if ((data[0] & 4) != 0) options.max_seconds = 1 + (data[0] >> 3);
  const auto r = convert::midi::convert_midi({data + 1, size - 1}, "fuzz.mid", bank, options);
  if (convert::midi::report_line("fuzz.mid", r).empty()) __builtin_trap();
  if (!r.ok()) {
    if (r.error.empty()) __builtin_trap();
    return 0;
  }
  const convert::midi::Converted& song = *r.song;
  if (song.cmf.size() > kSongCapacity || song.cmf.size() != song.report.bytes) __builtin_trap();
  if (!printable_under_64(song.title) || !printable_under_64(song.composer) || !printable_under_64(song.remarks)) {
    __builtin_trap();
  }
  const testing_support::CmfFile cmf = testing_support::read_cmf(song.cmf);
  // Whole, ended, every note-on with its note-off, the table within 128.
  if (!cmf.error.empty() || !cmf.ended || cmf.unpaired() || cmf.instruments.size() > 128) __builtin_trap();
  if (cmf.layout.instrument_offset % 2 != 0 || cmf.layout.music_offset % 2 != 0) __builtin_trap();
  for (const auto& e : cmf.events) {
    if ((e.status >> 4) == 0xC && e.a >= cmf.instruments.size()) __builtin_trap();
  }
  const auto& notes = song.report.kinds;
  if (auto it = notes.find("note"); it != notes.end() && it->second.kept > it->second.in) __builtin_trap();
  return 0;
}
