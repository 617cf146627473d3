// Colour-table writes and fades: levels, bytes, retraces, trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "machine/svga/fade_levels.h"
#include "support/machine_fixture.h"

namespace {

using machine::svga::fade_levels;

// Includes both ends when the step lands on them, and counts down for a negative step. The step
// must not be 0, or the loop could run forever.
std::vector<int> counting(int from, int to, int step) {
  std::vector<int> v;
  for (int l = from; step > 0 ? l <= to : l >= to; l += step) v.push_back(l);
  return v;
}

std::vector<int> then(std::vector<int> v, int last) {
  v.push_back(last);
  return v;
}

TEST(FadeLevels, EveryStepOfTheRange) {
  struct Case {
    int step;
    std::vector<int> levels;
  };
  // A fade in starts at the step and ends at exactly 256; a fade out starts at 256 plus the step
  // and ends at exactly 0. A last step that overshoots is cut: 100, 200, 300 becomes 256, and 156,
  // 56, -44 becomes 0. Steps of 0 or beyond 128 either way give no levels.
  const Case cases[] = {
      {8, then(counting(8, 248, 8), 256)},
      {-8, then(counting(248, 8, -8), 0)},
      {128, {128, 256}},
      {-128, {128, 0}},
      {100, {100, 200, 256}},
      {-100, {156, 56, 0}},
      {1, counting(1, 256, 1)},
      {-1, counting(255, 0, -1)},
      {0, {}},
      {129, {}},
      {-129, {}},
      {1000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fade_levels(c.step), c.levels) << "step " << c.step;
  EXPECT_EQ(fade_levels(8).size(), 32u);
  EXPECT_EQ(fade_levels(-8).size(), 32u);
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.svga().enter_640x480());
    // The values stay below 64, so the six-bit colour table holds them unchanged and can be
    // compared byte for byte.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 5) % 64);
  }
  machine::Ticks next_retrace(machine::Ticks t) { return m.pc().vga().next_retrace_after(t); }
  machine::Ticks now() { return m.pc().timeline().now(); }

  testing_support::MachineFixture m;
  std::array<std::uint8_t, 768> palette{};
};

TEST_F(PaletteTest, SetPaletteLoadsTheRangeAfterTwoRetraces) {
  // A copy of the table from before the write, to show that entries outside the range keep their
  // values.
  const auto before = m.pc().vga().dac;
  const machine::Ticks start = now();
  m.svga().set_palette(palette, 10, 12);
  const auto& dac = m.pc().vga().dac;
  for (std::size_t i = 0; i < 768; ++i) {
    // Three bytes per entry: 10 to 12 are bytes 30 to 38.
    const bool in_range = i >= 30 && i < 39;
    ASSERT_EQ(dac[i], in_range ? palette[i] : before[i]) << "byte " << i;
  }
  // Two retraces: from wherever the frame was to the second start after it.
  EXPECT_EQ(now(), next_retrace(next_retrace(start)));
  const auto events = m.trace("palette");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["first"], "10");
  EXPECT_EQ(events[0]["last"], "12");
  // The traced sum covers the bytes of the range alone, not the whole palette.
  EXPECT_EQ(events[0]["sum"], std::to_string(std::accumulate(palette.begin() + 30, palette.begin() + 39, 0)));
}

// The card's own rates: 25.175 MHz over 800 x 525 pixels at 640x480, and
// 28.322 MHz over 900 x 449 in the text mode. 25,175 frames of the first
// last exactly 420 s and 28,322 of the second 404.1 s: counted retrace by
// retrace, nothing drifts.
TEST(VerticalRetrace, KeepsTheCardsRateInEachMode) {
  struct Case {
    bool graphics;
    double hz;
    int frames;
    machine::Ticks end;
  };
  for (const Case& c : {Case{true, 59.9405, 25'175, 420 * machine::kTicksPerSecond},
                        Case{false, 70.0866, 28'322, 4041 * machine::kTicksPerSecond / 10}}) {
    machine::Vga vga;
    vga.graphics = c.graphics;
    EXPECT_NEAR(vga.refresh_hz(), c.hz, 1e-4);
    machine::Ticks t = 0, longest = 0, shortest = machine::kTicksPerSecond;
    for (int i = 0; i < c.frames; ++i) {
      // Each search starts from the retrace found before, so a rounding error in every frame would
      // add up in t and miss the exact end time.
      const machine::Ticks next = vga.next_retrace_after(t);
      longest = std::max(longest, next - t);
      shortest = std::min(shortest, next - t);
      t = next;
    }
    EXPECT_EQ(t, c.end) << (c.graphics ? "640x480" : "text");
    // A frame is not a whole number of ticks. Intervals may differ by one tick to make up for it,
    // but by no more.
    EXPECT_LE(longest - shortest, 1);
    EXPECT_NEAR(static_cast<double>(vga.frame_period()), machine::kTicksPerSecond / c.hz, 0.5);
    // From between two retraces, the next one; from a retrace, the one after.
    EXPECT_EQ(vga.next_retrace_after(vga.next_retrace_after(0) - 1), vga.next_retrace_after(0));
    EXPECT_GT(vga.next_retrace_after(t), t);
  }
}

TEST_F(PaletteTest, TheColourTableKeepsSixBits) {
  // 0xFF loses its top two bits and becomes 0x3F, or 63, the brightest level.
  palette.fill(0xFF);
  m.svga().set_palette(palette, 0, 255);
  for (const auto b : m.pc().vga().dac) ASSERT_EQ(b, 0x3F);
}

TEST_F(PaletteTest, BadRangesAndStepsWriteNothing) {
  const auto before = m.pc().vga().dac;
  const machine::Ticks start = now();
  // The ranges cover a negative start, an end past 255, a reversed pair and one wholly outside the
  // table.
  for (const auto& [first, last] : {std::pair{-1, 10}, {0, 256}, {20, 19}, {300, 400}}) {
    m.svga().set_palette(palette, first, last);
    m.svga().palette_step(palette, first, last, 8);
  }
  for (const int step : {0, 129, -129, 32767}) m.svga().palette_step(palette, 0, 255, step);
  EXPECT_EQ(m.pc().vga().dac, before);
  // The clock has not moved either, so a refused call returns before it waits for a retrace.
  EXPECT_EQ(now(), start);
  EXPECT_TRUE(m.trace("palette").empty());
}

TEST_F(PaletteTest, FadeInWritesEachLevelThenTheExactValues) {
  const std::array<std::uint8_t, 768> kept = palette;
  const machine::Ticks start = now();
  m.svga().palette_step(palette, 0, 255, 8);
  EXPECT_EQ(palette, kept) << "the caller's palette is left alone";
  const auto events = m.trace("palette");
  ASSERT_EQ(events.size(), 32u);
  for (std::size_t w = 0; w < events.size(); ++w) {
    // Write w uses level 8 * (w + 1), and the last uses 256, where b * 256 / 256 gives back each
    // byte exactly.
    const int level = w + 1 < events.size() ? static_cast<int>(8 * (w + 1)) : 256;
    int sum = 0;
    // Each byte is rounded down before it is added: 63 at level 8 is 504 / 256 = 1. Scaling the
    // total instead would give a different sum.
    for (const auto b : palette) sum += b * level / 256;
    EXPECT_EQ(events[w]["sum"], std::to_string(sum)) << "write " << w;
    EXPECT_EQ(events[w]["first"], "0");
    EXPECT_EQ(events[w]["last"], "255");
  }
  EXPECT_EQ(m.pc().vga().dac, palette);
  machine::Ticks end = start;
  // 32 writes at two retraces each make 64.
  for (int i = 0; i < 64; ++i) end = next_retrace(end);
  EXPECT_EQ(now(), end);
}

TEST_F(PaletteTest, FadeOutEndsInBlack) {
  m.svga().set_palette(palette, 0, 255);
  m.svga().palette_step(palette, 0, 255, -128);
  const auto events = m.trace("palette");
  // The first event is from set_palette; the fade adds levels 128 and 0.
  ASSERT_EQ(events.size(), 3u);
  int half = 0;
  for (const auto b : palette) half += b * 128 / 256;
  EXPECT_EQ(events[1]["sum"], std::to_string(half));
  EXPECT_EQ(events[2]["sum"], "0");
  for (const auto b : m.pc().vga().dac) ASSERT_EQ(b, 0);
}

TEST_F(PaletteTest, FadeOfPartOfTheTableTouchesOnlyThatPart) {
  std::array<std::uint8_t, 768> white{};
  white.fill(63);
  m.svga().set_palette(white, 0, 255);
  m.svga().palette_step(palette, 16, 31, -8);
  const auto& dac = m.pc().vga().dac;
  // Entries 16 to 31 are bytes 48 to 95. They end at 0, while the rest keep the white loaded
  // before.
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(dac[i], i >= 48 && i < 96 ? 0 : 63) << "byte " << i;
}

}  // namespace
