#include "host/export/frame_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host {

namespace {

// a * b / c rounded up or down, for a, b, c >= 0, without overflowing where
// a * b would: a is split by c first.
std::int64_t mul_div(std::int64_t a, std::int64_t b, std::int64_t c, bool round_up) {
  const std::int64_t whole = (a / c) * b;
  const std::int64_t rest = (a % c) * b;  // < c * b, which fits
  return whole + rest / c + (round_up && rest % c != 0 ? 1 : 0);
}

}  // namespace

std::optional<FrameRate> parse_frame_rate(const std::string& text) {
  struct Slow {
    const char* name;
    FrameRate rate;
  };
  for (const Slow& s : {Slow{"23.976", {24000, 1001}}, Slow{"29.97", {30000, 1001}}, Slow{"59.94", {60000, 1001}}}) {
    if (text == s.name) return s.rate;
  }
  int whole = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
  if (ec != std::errc() || end != text.data() + text.size() || whole < 1 || whole > 240) return std::nullopt;
  return FrameRate{whole, 1};
}

std::int64_t FrameGrid::first_at_or_after(machine::Ticks t) const {
  // k >= t * num / (den * ticks a second)
  return mul_div(std::max<machine::Ticks>(t, 0), rate_.num, std::int64_t{rate_.den} * machine::kTicksPerSecond, true);
}

machine::Ticks FrameGrid::tick_of(std::int64_t frame) const {
  return mul_div(frame, std::int64_t{rate_.den} * machine::kTicksPerSecond, rate_.num, false);
}

double FrameGrid::seconds_of(std::int64_t frame) const {
  return static_cast<double>(frame) * rate_.den / static_cast<double>(rate_.num);
}

std::int64_t FrameGrid::frames_in(double seconds) const {
  return std::max<std::int64_t>(1, std::llround(seconds * rate_.hz()));
}

}  // namespace host
