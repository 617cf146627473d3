#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// Dense game music: at 150 a minute, eighth-note hi-hats in four
// loudnesses, kick and snare, a bass line in eighths and a chord of three
// every beat, a lead in sixteenths in seven loudnesses: 30 notes a second.
// A bar is 1.6 s.
std::vector<std::uint8_t> dense_song(int bars);

}  // namespace testing_support
