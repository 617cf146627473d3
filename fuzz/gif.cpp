// The graphics library's GIF reading and drawing on arbitrary bytes: the
// bytes are a picture file in the show folder, read through DOS as the show
// reads one. One machine serves the whole run.
//
// The first input byte picks where the picture is drawn; the rest is the file.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "machine/pc/pc.h"
#include "support/machine_fixture.h"

namespace {

struct Origin {
  int x, y;
};
// The show's own origins, and some that put the picture partly off screen.
constexpr std::array<Origin, 6> kOrigins = {{{0, 0}, {10, 10}, {-7, -3}, {630, 470}, {-700, 5}, {5, 900}}};

bool known_status(int s) { return s >= -4 && s <= 1; }

testing_support::MachineFixture& machine_once() {
  static testing_support::MachineFixture* m = [] {
    auto* fixture = new testing_support::MachineFixture();
    // The trace would grow with every run.
    fixture->pc().trace().keep_in_memory(false);
    fixture->svga().enter_640x480();
    return fixture;
  }();
  return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Origin origin = kOrigins[data[0] % kOrigins.size()];
  auto& m = machine_once();
  m.folder().write("FUZZ.GIF", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  auto& svga = m.svga();
  auto& vga = m.pc().vga();

  // As the mode switch leaves it, without the switch's cost on every run.
  std::memset(vga.frame.data(), 0, vga.frame.size());
  std::array<std::uint8_t, 768> palette;
  palette.fill(0xA5);
  int width = -1, height = -1, colours = -1;
  const int info = svga.gif_info("FUZZ.GIF", width, height, colours, palette);
  if (!known_status(info)) __builtin_trap();
  if (colours != -1 && (colours < 2 || colours > 256)) __builtin_trap();
  // Refused before its colour map: the caller's table is untouched.
  if (info == 0 || info == -1) {
    if (std::ranges::any_of(palette, [](std::uint8_t b) { return b != 0xA5; })) __builtin_trap();
  }
  if (info == 1 && (width < 0 || height < 0)) __builtin_trap();

  const int drawn = svga.gif_draw(1, origin.x, origin.y, "FUZZ.GIF    ");
  if (!known_status(drawn)) __builtin_trap();
  // Drawing reads the same file the same way, so it agrees on a refusal.
  if (info != 1 && drawn != info) __builtin_trap();
  if (info == 1 && drawn != 1 && drawn != -4) __builtin_trap();

  // Nothing lands outside the picture's rectangle on the screen.
  static const std::array<std::uint8_t, machine::Vga::kWidth> blank{};
  auto blank_run = [&](int y, int from, int to) {
    from = std::clamp(from, 0, machine::Vga::kWidth);
    to = std::clamp(to, from, machine::Vga::kWidth);
    const auto* row = vga.frame.data() + static_cast<std::ptrdiff_t>(y) * machine::Vga::kWidth;
    return std::memcmp(row + from, blank.data(), static_cast<std::size_t>(to - from)) == 0;
  };
  const bool drew = info == 1;
  for (int y = 0; y < machine::Vga::kHeight; ++y) {
    const bool inside = drew && y >= origin.y && y < origin.y + height;
    const bool clean = inside ? blank_run(y, 0, origin.x) && blank_run(y, origin.x + width, machine::Vga::kWidth)
                              : blank_run(y, 0, machine::Vga::kWidth);
    if (!clean) __builtin_trap();
  }
  return 0;
}
