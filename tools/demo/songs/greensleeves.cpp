#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Greensleeves in A minor, flute over strings and a plucked bass. Its
// instrument block lies at an odd offset in the file.
DemoSong greensleeves() {
  const Line verse = parse_line(
      "r:8 A4:4 |"
      "C5:8 D5:4 | E5:6 F5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 |"
      "C5:8 A4:4 | A4:6 G#4:2 A4:4 | B4:8 G#4:4 | E4:8 A4:4 |"
      "C5:8 D5:4 | E5:6 F5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 |"
      "C5:6 B4:2 A4:4 | G#4:6 F#4:2 G#4:4 | A4:12 | A4:8 r:4 |");
  const Line chorus = parse_line(
      "G5:12 | G5:6 F#5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 |"
      "C5:8 A4:4 | A4:6 G#4:2 A4:4 | B4:8 G#4:4 | E4:12 |"
      "G5:12 | G5:6 F#5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 |"
      "C5:6 B4:2 A4:4 | G#4:6 F#4:2 G#4:4 | A4:12 | A4:12 |");
  const std::string harmony =
      "Am "
      "Am C G Em Am E E Am Am C G Em Am E Am Am "
      "C C G Em Am E E E C C G Em Am E Am Am";
  const Accompaniment pad = accompany(harmony, 12, Style::sustained);
  const Accompaniment pluck = accompany(harmony, 12, Style::waltz);

  Arrangement arr;
  arr.sixteenth_ticks = 14;
  arr.parts = {
      {0, 0, joined({verse, chorus}), 110, 2},
      {1, 1, pad.chords, 70, 1},
      {2, 2, pluck.bass, 100, 2},
  };
  DemoSong s = make_song("GREENSL", "Greensleeves", "traditional",
                         {instruments::flute(), instruments::strings(), instruments::bass()}, arr);
  s.song.odd_instrument_offset = true;
  return s;
}

}  // namespace demo
