#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Frere Jacques as a round of three voices two bars apart, in rhythm mode
// with the five drums.
DemoSong frere_jacques() {
  const Line tune = parse_line(
      "C5:4 D5:4 E5:4 C5:4 | C5:4 D5:4 E5:4 C5:4 | E5:4 F5:4 G5:8 | E5:4 F5:4 G5:8 |"
      "G5:2 A5:2 G5:2 F5:2 E5:4 C5:4 | G5:2 A5:2 G5:2 F5:2 E5:4 C5:4 |"
      "C5:4 G4:4 C5:8 | C5:4 G4:4 C5:8 |");
  const Line three_times = repeated(tune, 3);  // 24 bars
  constexpr int bar = 16;
  constexpr int bars = 28;

  Arrangement arr;
  arr.sixteenth_ticks = 12;
  arr.rhythm = true;
  arr.parts = {
      {0, 0, joined({three_times, rest(4 * bar)}), 110, 2},
      {1, 1, joined({rest(2 * bar), transposed(three_times, -12), rest(2 * bar)}), 100, 2},
      {2, 2, joined({rest(4 * bar), three_times}), 100, 2},
      {3, 3, repeated(parse_line("C3:8 G2:8"), bars), 100, 2},
      {11, 4, drum_line(36, "x.......x.......", bars), 120, 0},
      {12, 5, joined({rest(bar), drum_line(60, "....x.......x...", bars - 2), drum_line(60, "....x...x.x.xxxx", 1)}),
       110, 0},
      {13, 6, joined({rest((bars - 1) * bar), drum_line(55, "x.x.x.x.x.x.x.x.", 1)}), 110, 0},
      {14, 7, drum_line(53, "x...............................................................", bars / 4), 100, 0},
      {15, 8, joined({rest(bar), drum_line(64, "x.x.x.x.x.x.x.x.", bars - 1)}), 90, 0},
  };
  return make_song("FRERE", "Frere Jacques", "traditional",
                   {instruments::piano(), instruments::flute(), instruments::music_box(), instruments::bass(),
                    instruments::bass_drum(), instruments::snare(), instruments::tom_tom(), instruments::cymbal(),
                    instruments::hi_hat()},
                   arr);
}

}  // namespace demo
