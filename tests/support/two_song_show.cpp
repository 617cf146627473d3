/*
 * Builds two short songs in memory and passes them to write_show under the names ONE and TWO.
 */
#include "support/two_song_show.h"

#include "format/cmf/cmf_writer.h"
#include "support/fixture_instrument.h"
#include "support/one_song_show.h"

namespace testing_support {

namespace {

std::vector<std::uint8_t> two_second_song(const std::string& title, const std::string& composer) {
  cmf::Song song;
  song.ticks_per_second = 96;
  song.title = title;
  song.composer = composer;
  song.instruments = {fixture_instrument()};
  cmf::MusicBuilder m;
  // The note off comes 96 * 2 = 192 ticks after the note on, two seconds at 96 ticks a second.
  m.program(0, 0, 0).note_on(0, 0, 60, 100).note_off(96 * 2, 0, 60).end(0);
  song.music = m.bytes();
  return cmf::encode(song);
}

}  // namespace

void write_two_song_show(const TempFolder& show) {
  write_show(show, {{"ONE", two_second_song("First_Song", "Somebody")}, {"TWO", two_second_song("", "")}});
}

}  // namespace testing_support
