#pragma once

#include "format/cmf/cmf_writer.h"

namespace testing_support {

// A song whose header fields and texts all differ from the writer's
// defaults: two instruments (the first with bytes 1 to 16), title, composer
// and remarks, 24 ticks a quarter note, 96 a second, tempo 100, and a note
// on channel 3 after a program change on channel 0.
cmf::Song two_instrument_song();

}  // namespace testing_support
