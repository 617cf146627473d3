#include "convert/show/show_songs.h"

#include "format/cmf/cmf_writer.h"
#include "support/midi_file_builder.h"

namespace convert_testing {

std::vector<std::uint8_t> midi_loop(int bars, const std::string& title) {
  testing_support::MidiTrack track;
  if (!title.empty()) track.meta(0, 0x03, title);
  track.time_signature(0, 4, 2);
  for (int bar = 0; bar < bars; ++bar) {
    for (int s = 0; s < 16; ++s) {
      const int key = 60 + (bar + s * 7) % 24;
      track.note_on(0, 0, key).note_off(24, 0, key);
    }
  }
  track.end();
  return testing_support::midi_file({track});
}

std::vector<std::uint8_t> one_note_cmf(const std::string& title, const std::string& composer) {
  cmf::Song s;
  s.title = title;
  s.composer = composer;
  s.ticks_per_second = 96;
  s.instruments.resize(1);
  s.music = cmf::MusicBuilder().note_on(0, 0, 60, 100).note_off(96, 0, 60).end(0).bytes();
  return cmf::encode(s);
}

}  // namespace convert_testing
