// Colour-table writes and fades.
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "machine/pc/pc.h"
#include "machine/svga/fade_levels.h"
#include "machine/svga/library.h"

namespace machine::svga {

namespace {

constexpr int kFull = 256;
constexpr int kMaxStep = 128;

bool good_range(int first, int last) { return first >= 0 && last <= 255 && first <= last; }

// Writes entries first..last from `bytes` (three a colour). The table is
// loaded in two halves, each after a vertical retrace, so that no write shows
// as a tear.
void write_colour_table(Pc& pc, std::span<const std::uint8_t> bytes, int first) {
  Vga& vga = pc.vga();
  const std::size_t start = static_cast<std::size_t>(first) * 3;
  // Through plain pointers: these loops run for every colour of every fade
  // step.
  const std::uint8_t* in = bytes.data();
  const std::size_t size = bytes.size();
  const std::size_t half = size / 2;
  for (const auto& [from, to] : {std::pair{std::size_t{0}, half}, std::pair{half, size}}) {
    pc.wait_vertical_retrace();
    {
      std::lock_guard lock(vga.mutex);
      // The DAC keeps six bits of every component.
      std::uint8_t* dac = vga.dac.data() + start;
      for (std::size_t i = from; i < to; ++i) dac[i] = static_cast<std::uint8_t>(in[i] & 0x3F);
    }
    vga.changed();
  }
  // Summed whole, then given as the trace's number: the same value a sum in
  // floating point would reach, as every partial sum is a small integer.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += in[i];
  const int last = first + static_cast<int>(size / 3) - 1;
  pc.trace().event("palette", {Trace::number("first", first), Trace::number("last", last),
                               Trace::number("sum", static_cast<double>(sum))});
}

}  // namespace

std::vector<int> fade_levels(int step) {
  std::vector<int> levels;
  if (step >= 1 && step <= kMaxStep) {
    for (int level = step; level < kFull; level += step) levels.push_back(level);
    levels.push_back(kFull);
  } else if (step <= -1 && step >= -kMaxStep) {
    for (int level = kFull + step; level > 0; level += step) levels.push_back(level);
    levels.push_back(0);
  }
  return levels;
}

void Library::set_palette(std::span<const std::uint8_t, 768> palette, int first, int last) {
  if (!good_range(first, last)) return;
  const auto start = static_cast<std::size_t>(first) * 3;
  const auto count = static_cast<std::size_t>(last - first + 1) * 3;
  write_colour_table(pc_, palette.subspan(start, count), first);
}

void Library::palette_step(std::span<const std::uint8_t, 768> palette, int first, int last, int step) {
  if (!good_range(first, last)) return;
  const auto start = static_cast<std::size_t>(first) * 3;
  const auto count = static_cast<std::size_t>(last - first + 1) * 3;
  std::array<std::uint8_t, 768> scaled{};
  const std::uint8_t* in = palette.data() + start;
  std::uint8_t* out = scaled.data();
  for (const int level : fade_levels(step)) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(in[i] * level / kFull);
    write_colour_table(pc_, std::span(scaled).first(count), first);
  }
}

}  // namespace machine::svga
