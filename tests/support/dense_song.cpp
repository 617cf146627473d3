#include "support/dense_song.h"

#include "support/midi_file_builder.h"

namespace testing_support {

std::vector<std::uint8_t> dense_song(int bars) {
  MidiTrack t;
  t.tempo(0, 400'000).time_signature(0, 4, 2).program(0, 0, 30).program(0, 1, 33).program(0, 2, 48);
  constexpr int kSixteenth = 24;  // of 96 a quarter
  for (int bar = 0; bar < bars; ++bar) {
    for (int s = 0; s < 16; ++s) {
      const int root = 40 + (bar / 2) % 5 * 2;
      t.note_on(bar == 0 && s == 0 ? 0 : 4, 0, 64 + (s * 7 + bar) % 12, 70 + 8 * ((s * 5 + bar) % 7));
      if (s % 2 == 0) {
        t.note_on(0, 9, 42, 50 + 20 * (s / 2 % 4)).note_on(0, 1, root + (s / 4) % 2 * 7, 100);
        if (s % 8 == 0) t.note_on(0, 9, 36, 120);
        if (s % 8 == 4) t.note_on(0, 9, 38, 110);
      }
      if (s % 4 == 0) t.note_on(0, 2, root + 12).note_on(0, 2, root + 16).note_on(0, 2, root + 19);
      t.note_off(kSixteenth - 4, 0, 64 + (s * 7 + bar) % 12);
      if (s % 2 == 0) {
        t.note_off(0, 9, 42);
        if (s % 8 == 0) t.note_off(0, 9, 36);
        if (s % 8 == 4) t.note_off(0, 9, 38);
      } else {
        t.note_off(0, 1, root + (s / 4) % 2 * 7);
      }
      if (s % 4 == 3) t.note_off(0, 2, root + 12).note_off(0, 2, root + 16).note_off(0, 2, root + 19);
    }
  }
  t.end();
  return midi_file({t});
}

}  // namespace testing_support
