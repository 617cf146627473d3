#include "machine/pc/vga.h"

#include <algorithm>
#include <numeric>

namespace machine {

namespace {

// A frame's length in clock ticks as a fraction in lowest terms:
// ticks a second x pixels a frame / dot clock.
struct FrameLength {
  Ticks num, den;
};

constexpr FrameLength frame_length(std::int64_t dot_clock_hz, std::int64_t pixels_per_frame) {
  const std::int64_t num = kTicksPerSecond * pixels_per_frame;
  const std::int64_t g = std::gcd(num, dot_clock_hz);
  return {num / g, dot_clock_hz / g};
}

constexpr std::int64_t kGraphicsDotClock = 25'175'000, kGraphicsFramePixels = 800 * 525;
constexpr std::int64_t kTextDotClock = 28'322'000, kTextFramePixels = 900 * 449;
constexpr FrameLength kGraphicsFrame = frame_length(kGraphicsDotClock, kGraphicsFramePixels);
constexpr FrameLength kTextFrame = frame_length(kTextDotClock, kTextFramePixels);

}  // namespace

double Vga::refresh_hz() const {
  return graphics ? static_cast<double>(kGraphicsDotClock) / kGraphicsFramePixels
                  : static_cast<double>(kTextDotClock) / kTextFramePixels;
}

Ticks Vga::frame_period() const {
  const FrameLength f = graphics ? kGraphicsFrame : kTextFrame;
  return (f.num + f.den / 2) / f.den;
}

Ticks Vga::next_retrace_after(Ticks now) const {
  const FrameLength f = graphics ? kGraphicsFrame : kTextFrame;
  const Ticks n = now * f.den / f.num + 1;
  return (n * f.num + f.den - 1) / f.den;
}

void Vga::power_on() {
  std::lock_guard lock(mutex);
  mode = kTextMode;
  graphics = false;
  refresh_on = true;
  std::fill(frame.begin(), frame.end(), std::uint8_t{0});
  reset_text_screen();
  cursor_visible = true;
  set_default_dac();
}

void Vga::reset_text_screen() {
  text_chars.fill(' ');
  text_attrs.fill(0x07);
  cursor_row = 0;
  cursor_col = 0;
}

void Vga::set_default_dac() {
  // The 16 colours of the text mode, then a grey ramp: enough for a host to
  // show the text screen and for a graphics mode before its palette is set.
  static constexpr std::uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      dac[static_cast<std::size_t>(i * 3 + c)] =
          i < 16 ? kEga[i][c] : static_cast<std::uint8_t>(std::min(63, (i - 16) * 63 / 239));
    }
  }
}

}  // namespace machine
