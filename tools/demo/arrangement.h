#pragma once

#include <cstdint>
#include <vector>

#include "demo/score.h"
#include "format/cmf/cmf_writer.h"

namespace demo {

// One line of music on one channel with one instrument of the song.
struct Part {
  int channel = 0;
  int instrument = 0;  // index into the song's instrument block
  Line line;
  int velocity = 100;
  int gap_ticks = 1;  // silence cut from the end of every note
};

struct Arrangement {
  int sixteenth_ticks = 12;
  bool rhythm = false;  // drums on channels 11 to 15
  std::vector<Part> parts;
  int tail_ticks = 48;  // room for the last notes to die away
};

// The CMF music block: programs at the start, notes in time order (offs
// before ons at the same tick), FF 2F 00 after the tail.
std::vector<std::uint8_t> music_of(const Arrangement& arrangement);

// The length of the music in ticks, tail included.
std::uint32_t ticks_of(const Arrangement& arrangement);

}  // namespace demo
