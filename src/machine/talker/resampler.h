#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace machine::talker {

// Band-limited rate conversion of 16-bit speech to float samples (-1..1):
// windowed-sinc interpolation whose pass band ends a little below the
// lower of the two Nyquist frequencies, so neither images nor aliases of
// the voice reach the mix.
std::vector<float> resample(std::span<const std::int16_t> in, int from_rate, int to_rate);

}  // namespace machine::talker
