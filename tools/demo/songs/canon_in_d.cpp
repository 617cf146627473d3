#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// The opening of Pachelbel's Canon: the ground bass alone, then three
// variations over it and the first one again, strings throughout.
DemoSong canon_in_d() {
  const std::string ground = "D A Bm F#m G D G A ";
  const Line bass = parse_line("D3:8 A2:8 | B2:8 F#2:8 | G2:8 D2:8 | G2:8 A2:8 |");
  const Line first = parse_line("F#5:8 E5:8 | D5:8 C#5:8 | B4:8 A4:8 | B4:8 C#5:8 |");
  const Line second =
      parse_line("D5:4 F#5:4 A5:4 G5:4 | F#5:4 D5:4 F#5:4 E5:4 | D5:4 B4:4 D5:4 A5:4 | G5:4 B5:4 A5:4 G5:4 |");
  const Line third = parse_line(
      "D5:2 C#5:2 D5:2 D4:2 C#4:2 A4:2 E4:2 F#4:2 | D4:2 D5:2 C#5:2 B4:2 C#5:2 F#5:2 A5:2 B5:2 |"
      "G5:2 F#5:2 E5:2 G5:2 F#5:2 E5:2 D5:2 C#5:2 | B4:2 A4:2 G4:2 F#4:2 E4:2 G4:2 F#4:2 E4:2 |");
  const Accompaniment pad = accompany(ground + ground + ground + ground, 8, Style::sustained);
  const int cycle = length_of(bass);

  Arrangement arr;
  arr.sixteenth_ticks = 18;
  arr.tail_ticks = 144;
  arr.parts = {
      {0, 0, joined({rest(cycle), first, second, third, first, parse_line("D5:16")}), 110, 2},
      {1, 0,
       joined({rest(2 * cycle), transposed(first, -12), transposed(second, -12), rest(cycle), parse_line("F#4:16")}),
       85, 2},
      {2, 1, joined({rest(cycle), pad.chords, parse_line("D3+F#3+A3:16")}), 70, 1},
      {3, 2, joined({repeated(bass, 5), parse_line("D2:16")}), 100, 1},
  };
  return make_song("CANON", "Canon in D", "Pachelbel",
                   {instruments::strings(), instruments::organ(), instruments::bass()}, arr);
}

}  // namespace demo
