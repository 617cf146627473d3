#include "support/long_show.h"

#include <cstdint>

#include "format/cmf/cmf_writer.h"
#include "support/fixture_instrument.h"
#include "support/one_song_show.h"

namespace testing_support {

void write_long_show(const TempFolder& show, int seconds) {
  cmf::Song song;
  song.ticks_per_second = 96;
  song.instruments = {fixture_instrument()};
  cmf::MusicBuilder m;
  m.program(0, 0, 0).note_on(0, 0, 57, 100).note_off(static_cast<std::uint32_t>(96 * seconds), 0, 57).end(0);
  song.music = m.bytes();
  write_one_song_show(show, cmf::encode(song));
}

}  // namespace testing_support
