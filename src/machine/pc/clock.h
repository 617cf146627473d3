#pragma once

#include <cstdint>

namespace machine {

// Machine time counts the timer chip's input clock: 1,193,180 ticks a second.
// The FM driver's timer fires on whole ticks, so it stays exact.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 1'193'180;
// The OPL2 chip's output rate, at which the machine mixes all its sound.
inline constexpr int kMixRate = 49'716;

constexpr Ticks seconds_to_ticks(double s) {
  return static_cast<Ticks>(s * static_cast<double>(kTicksPerSecond) + 0.5);
}
constexpr double ticks_to_seconds(Ticks t) { return static_cast<double>(t) / static_cast<double>(kTicksPerSecond); }
constexpr Ticks milliseconds(std::int64_t ms) { return ms * kTicksPerSecond / 1000; }
// The first mixer sample at or after tick t, and the tick at which sample n starts.
constexpr std::int64_t sample_at_tick(Ticks t) { return (t * kMixRate + kTicksPerSecond - 1) / kTicksPerSecond; }
constexpr Ticks tick_of_sample(std::int64_t n) { return n * kTicksPerSecond / kMixRate; }

}  // namespace machine
