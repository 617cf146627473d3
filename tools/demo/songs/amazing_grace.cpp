#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Amazing Grace in G, two verses on the organ, the second with a flute
// above. No composer is named.
DemoSong amazing_grace() {
  const Line verse = parse_line(
      "G4:8 B4:2 G4:2 | B4:8 A4:4 | G4:8 E4:4 | D4:8 D4:4 |"
      "G4:8 B4:2 G4:2 | B4:8 A4:2 B4:2 | D5:12 | D5:8 B4:4 |"
      "D5:8 B4:2 G4:2 | B4:8 A4:4 | G4:8 E4:4 | D4:8 D4:4 |"
      "G4:8 B4:2 G4:2 | B4:8 A4:4 | G4:12 |");
  const Line pickup = parse_line("r:8 D4:4 |");
  const std::string harmony = "G G C G G D D D G G C G G D G ";
  const Accompaniment pad = accompany("D " + harmony + "G " + harmony + "G", 12, Style::sustained);
  const Accompaniment steps = accompany("D " + harmony + "G " + harmony + "G", 12, Style::waltz);
  const Line tune = joined({pickup, verse, parse_line("G4:8 D4:4"), verse, parse_line("G4:12")});

  Arrangement arr;
  arr.sixteenth_ticks = 18;
  arr.tail_ticks = 144;
  arr.parts = {
      {0, 0, tune, 110, 2},
      {1, 1, joined({rest(length_of(pickup) + length_of(verse) + 12), transposed(verse, 12), rest(12)}), 90, 2},
      {2, 2, pad.chords, 70, 1},
      {3, 3, steps.bass, 100, 2},
  };
  return make_song("GRACE", "Amazing Grace", "",
                   {instruments::organ(), instruments::flute(), instruments::strings(), instruments::bass()}, arr);
}

}  // namespace demo
