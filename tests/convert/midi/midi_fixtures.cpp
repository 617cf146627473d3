#include "convert/midi/midi_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace convert_testing {

using convert::bank::Bank;
using testing_support::marked_bank;

Conversion convert_song(const std::vector<std::uint8_t>& midi, const convert::midi::ConvertOptions& options,
                        const Bank& bank) {
  Conversion c{convert::midi::convert_midi(midi, "song.mid", bank, options), {}};
  if (c.result.ok()) {
    c.cmf = testing_support::read_cmf(c.result.song->cmf);
    EXPECT_EQ(c.cmf.error, "");
    EXPECT_TRUE(c.cmf.ended);
    EXPECT_EQ(c.cmf.struck_with_every_voice_held, 0) << "a note-on with every voice held";
    const auto odd = c.cmf.unpaired();
    EXPECT_FALSE(odd.has_value()) << "unpaired note event at tick " << odd->tick << " on channel "
                                  << (odd->status & 0x0F) << ", key " << int{odd->a};
  }
  return c;
}

double song_ticks(double seconds) { return seconds * 1'193'180.0 / std::round(1'193'180.0 / 480.0); }

}  // namespace convert_testing
