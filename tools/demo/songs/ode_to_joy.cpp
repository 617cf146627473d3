#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Beethoven's theme from the Ninth, twice: organ first, brass the second
// time an octave lower, over held chords and a walking bass.
DemoSong ode_to_joy() {
  const Line a = parse_line(
      "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | E5:6 D5:2 D5:8 |"
      "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | D5:6 C5:2 C5:8 |");
  const Line b = parse_line(
      "D5:4 D5:4 E5:4 C5:4 | D5:4 E5:2 F5:2 E5:4 C5:4 | D5:4 E5:2 F5:2 E5:4 D5:4 | C5:4 D5:4 G4:8 |"
      "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | D5:6 C5:2 C5:8 |");
  const std::string harmony =
      "C C G G C C G G C C G G C C G C "
      "G C G C G C C G C C G G C C G C ";
  const Line tune = joined({a, b});
  const Accompaniment once = accompany(harmony, 8, Style::sustained);
  const Accompaniment walk = accompany(harmony, 8, Style::pulse);

  Arrangement arr;
  arr.sixteenth_ticks = 12;
  arr.parts = {
      {0, 0, joined({rest(16), tune, rest(length_of(tune)), parse_line("C5+E5:16")}), 110, 2},
      {1, 3, joined({rest(16 + length_of(tune)), transposed(tune, -12), parse_line("C4:16")}), 110, 2},
      {2, 1, joined({parse_line("C3+E3+G3:16"), once.chords, once.chords, parse_line("C3+E3+G3:16")}), 80, 1},
      {3, 2, joined({parse_line("C2:16"), once.bass, walk.bass, parse_line("C2:16")}), 100, 1},
  };
  return make_song("ODE", "Ode_to_Joy", "Beethoven",
                   {instruments::organ(), instruments::strings(), instruments::bass(), instruments::brass()}, arr);
}

}  // namespace demo
