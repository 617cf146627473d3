#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Scarborough Fair in D dorian: flute, then the strings take the tune.
DemoSong scarborough_fair() {
  const Line tune = parse_line(
      "D4:8 D4:4 | A4:8 A4:4 | E4:6 F4:2 E4:4 | D4:12 | r:4 A4:4 C5:4 | D5:8 C5:4 | A4:4 B4:4 G4:4 | A4:12 |"
      "r:8 D5:4 | D5:8 D5:4 | C5:8 A4:4 | A4:4 G4:4 F4:4 | E4:4 C4:8 | D4:8 A4:4 | G4:8 F4:4 |"
      "E4:6 D4:2 C4:4 | D4:12 |");
  const std::string harmony = "Dm Dm C Dm Dm F C Dm Dm Dm F F C Dm C C Dm ";
  const Accompaniment pad = accompany(harmony + harmony, 12, Style::sustained);
  const Accompaniment steps = accompany(harmony + harmony, 12, Style::waltz);
  const Accompaniment second_time = accompany(harmony, 12, Style::waltz);

  Arrangement arr;
  arr.sixteenth_ticks = 14;
  arr.tail_ticks = 144;
  arr.parts = {
      {0, 0, joined({transposed(tune, 12), rest(length_of(tune))}), 110, 2},
      {1, 1, joined({rest(length_of(tune)), transposed(tune, 12)}), 110, 2},
      {2, 1, pad.chords, 65, 1},
      {3, 2, steps.bass, 100, 2},
      {4, 3, joined({rest(length_of(tune)), second_time.chords}), 60, 2},
  };
  return make_song("SCARBORO", "Scarborough Fair", "traditional",
                   {instruments::flute(), instruments::strings(), instruments::bass(), instruments::harpsichord()},
                   arr);
}

}  // namespace demo
