#include "demo/instruments.h"
#include "demo/songs.h"

namespace demo {

// Twinkle, Twinkle, Little Star: piano with a broken-chord left hand, then
// a music box an octave up. The file carries no title, so the show names it
// by its file name.
DemoSong twinkle_twinkle() {
  const Line tune = parse_line(
      "C5:4 C5:4 G5:4 G5:4 | A5:4 A5:4 G5:8 | F5:4 F5:4 E5:4 E5:4 | D5:4 D5:4 C5:8 |"
      "G5:4 G5:4 F5:4 F5:4 | E5:4 E5:4 D5:8 | G5:4 G5:4 F5:4 F5:4 | E5:4 E5:4 D5:8 |"
      "C5:4 C5:4 G5:4 G5:4 | A5:4 A5:4 G5:8 | F5:4 F5:4 E5:4 E5:4 | D5:4 D5:4 C5:8 |");
  const std::string harmony =
      "C C F C F C G C "
      "C G C G C G C G "
      "C C F C F C G C";
  const Accompaniment left = accompany(harmony, 8, Style::alberti);

  Arrangement arr;
  arr.sixteenth_ticks = 12;
  arr.tail_ticks = 96;
  arr.parts = {
      {0, 0, joined({tune, rest(length_of(tune))}), 110, 2},
      {1, 1, joined({rest(length_of(tune)), transposed(tune, 12)}), 100, 2},
      {2, 0, repeated(left.chords, 2), 80, 1},
      {3, 2, repeated(left.bass, 2), 90, 2},
  };
  return make_song("TWINKLE", "", "traditional", {instruments::piano(), instruments::music_box(), instruments::bass()},
                   arr);
}

}  // namespace demo
