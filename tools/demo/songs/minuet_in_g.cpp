#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// The Minuet in G from the Notebook for Anna Magdalena Bach, harpsichord
// with a waltzing left hand, played twice.
DemoSong minuet_in_g() {
  const Line a = parse_line(
      "D5:4 G4:2 A4:2 B4:2 C5:2 | D5:4 G4:4 G4:4 | E5:4 C5:2 D5:2 E5:2 F#5:2 | G5:4 G4:4 G4:4 |"
      "C5:4 D5:2 C5:2 B4:2 A4:2 | B4:4 C5:2 B4:2 A4:2 G4:2 | F#4:4 G4:2 A4:2 B4:2 G4:2 | A4:12 |");
  const Line b = parse_line(
      "D5:4 G4:2 A4:2 B4:2 C5:2 | D5:4 G4:4 G4:4 | E5:4 C5:2 D5:2 E5:2 F#5:2 | G5:4 G4:4 G4:4 |"
      "C5:4 D5:2 C5:2 B4:2 A4:2 | B4:4 C5:2 B4:2 A4:2 G4:2 | A4:4 B4:2 A4:2 G4:2 F#4:2 | G4:12 |");
  const std::string harmony = "G G C G Am G D D G G C G Am G D G ";
  const Accompaniment left = accompany(harmony + harmony, 12, Style::waltz);
  const Line tune = joined({a, b});

  Arrangement arr;
  arr.sixteenth_ticks = 12;
  arr.tail_ticks = 96;
  arr.parts = {
      {0, 0, repeated(tune, 2), 110, 2},
      {1, 0, left.chords, 70, 2},
      {2, 1, left.bass, 100, 2},
  };
  return make_song("MINUET", "Minuet in G", "J. S. Bach", {instruments::harpsichord(), instruments::bass()}, arr);
}

}  // namespace demo
