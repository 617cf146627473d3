// Presenting pictures: the choice of names, the colour table, the origin,
// the failure line and the fades.
#include "program/picture/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "format/gif87a/gif87a.h"
#include "program/gfx/kit.h"
#include "program/picture/screen_font.h"
#include "program/show/show_state.h"
#include "support/machine_fixture.h"

namespace {

using Palette = std::array<std::uint8_t, 768>;

gif87a::Picture picture(int width, int height, int colour_bits, std::uint8_t top_component) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = colour_bits;
  const int colours = 1 << colour_bits;
  for (int i = 0; i < 3 * colours; ++i) p.palette.push_back(static_cast<std::uint8_t>(i * 37 % (top_component + 1)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(static_cast<std::uint8_t>(1 + (x + y) % (colours - 1)));
  return p;
}

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { m.svga().detect_adapter(); }

  // Sets the state as the title screen and the picture list leave it, then
  // runs the body.
  void run_with_list(std::vector<std::string> names, bool title_done, const std::function<void()>& body) {
    m.run([&] {
      install_screen_font();
      ShowState& s = show_state();
      for (std::size_t i = 0; i < names.size(); ++i) s.pictures.names[i] = names[i];
      s.pictures.picture_count = static_cast<std::int32_t>(names.size());
      s.pictures.picture_cursor = 1;
      set_picture_name("PLAY.IMG");
      s.title_shown = title_done ? 1 : 0;
      body();
    });
  }

  int pixel(int x, int y) { return m.svga().get_pixel(x, y); }
  std::vector<std::string> gif_names() {
    std::vector<std::string> v;
    for (const auto& e : m.trace("gif")) v.push_back(e["name"]);
    return v;
  }

  testing_support::MachineFixture m;
};

TEST_F(PresenterTest, NamesComeInListOrderAndWrapAfterTheTitle) {
  std::int32_t cursor_after_title = 0;
  run_with_list({"A.GIF", "B.GIF", "C.GIF"}, false, [&] {
    show_next_picture();
    cursor_after_title = show_state().pictures.picture_cursor;
    show_state().title_shown = 1;
    for (int i = 0; i < 6; ++i) show_next_picture();
  });
  EXPECT_EQ(cursor_after_title, 1);
  EXPECT_EQ(gif_names(), (std::vector<std::string>{"PLAY.IMG", "A.GIF", "B.GIF", "C.GIF", "A.GIF", "B.GIF", "C.GIF"}));
}

TEST_F(PresenterTest, TitlePictureAtTenTenListedAtTheCorner) {
  const auto p = picture(8, 6, 4, 63);
  m.folder().write("PLAY.IMG", gif87a::encode(p));
  m.folder().write("ONE.GIF", gif87a::encode(p));
  run_with_list({"ONE.GIF"}, false, [] { show_next_picture(); });
  EXPECT_EQ(pixel(10, 10), p.pixels[0]);
  EXPECT_EQ(pixel(17, 15), p.pixels.back());
  EXPECT_EQ(pixel(9, 10), 0);
  EXPECT_EQ(pixel(18, 15), 0) << "the rest of the screen stays in colour 0";
  EXPECT_FALSE(m.pc().vga().refresh_on) << "the display stays blank";
  EXPECT_EQ(m.pc().vga().mode, machine::Vga::kMode640x480x256);

  m.run([] {
    show_state().title_shown = 1;
    show_next_picture();
  });
  EXPECT_EQ(pixel(0, 0), p.pixels[0]);
  EXPECT_EQ(pixel(10, 10), 0) << "the mode switch cleared the title picture";
  EXPECT_TRUE(m.trace("draw_text").empty());
}

struct RangeCase {
  const char* label;
  int colour_bits;
  std::uint8_t top_component;
  bool divided;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class RangeTest : public PresenterTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, ColourMapIsBroughtIntoSixBits) {
  const RangeCase& c = GetParam();
  const auto p = picture(4, 4, c.colour_bits, c.top_component);
  m.folder().write("P.GIF", gif87a::encode(p));
  Palette before{}, after{};
  run_with_list({"P.GIF"}, true, [&] {
    for (std::size_t i = 0; i < 768; ++i) show_state().picture_palette[i] = static_cast<std::uint8_t>(200 + i % 50);
    before = show_state().picture_palette;
    show_next_picture();
    after = show_state().picture_palette;
  });
  const std::size_t map_bytes = p.palette.size();
  for (std::size_t i = 0; i < 768; ++i) {
    const int want = i < map_bytes ? (c.divided ? p.palette[i] / 4 : p.palette[i]) : before[i];
    ASSERT_EQ(after[i], want) << "byte " << i;
    ASSERT_EQ(m.pc().vga().dac[i], want & 0x3F) << "all 256 entries are loaded; byte " << i;
  }
  const auto palette_writes = m.trace("palette");
  ASSERT_EQ(palette_writes.size(), 1u);
  EXPECT_EQ(palette_writes[0]["first"], "0");
  EXPECT_EQ(palette_writes[0]["last"], "255");
}

const RangeCase kRangeCases[] = {
    {"six_bit_map_untouched", 8, 63, false}, {"components_up_to_64_divided", 8, 64, true},
    {"eight_bit_map_divided", 8, 255, true}, {"sixteen_colours_touch_48_bytes", 4, 255, true},
    {"two_colours_six_bit", 1, 63, false},
};
INSTANTIATE_TEST_SUITE_P(Maps, RangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(PresenterTest, SingleSixtyFourAtTheEndOfTheMapDividesEveryByte) {
  auto p = picture(4, 4, 8, 63);
  p.palette.back() = 64;
  m.folder().write("P.GIF", gif87a::encode(p));
  Palette after{};
  run_with_list({"P.GIF"}, true, [&] {
    show_next_picture();
    after = show_state().picture_palette;
  });
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(after[i], p.palette[i] / 4) << "byte " << i;
}

TEST_F(PresenterTest, FailureLineForAListedPictureOnly) {
  run_with_list({"MISSING.GIF"}, false, [] {
    show_next_picture();
    show_state().title_shown = 1;
    show_next_picture();
  });
  const auto lines = m.trace("draw_text");
  ASSERT_EQ(lines.size(), 1u) << "none for the title picture";
  std::string name = "MISSING.GIF";
  name.resize(64, ' ');
  EXPECT_EQ(lines[0]["text"], "I CAN'T DISPLAY " + name);
  EXPECT_EQ(lines[0]["x"], "50");
  EXPECT_EQ(lines[0]["y"], "50");
  EXPECT_EQ(lines[0]["fg"], "7");
  EXPECT_EQ(lines[0]["bg"], "0");
  EXPECT_TRUE(m.trace("palette").empty()) << "nothing to load";
  // The line reaches the right edge of the screen and no further; its cells
  // are painted in 7 and 0 only.
  long sevens = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int c = pixel(x, y);
      const bool in_line = x >= 50 && y >= 50 && y < 66;
      if (!in_line) {
        ASSERT_EQ(c, 0) << x << ", " << y;
      }
      if (c == 7) ++sevens;
    }
  }
  EXPECT_GT(sevens, 0);
  bool name_shown = false;
  for (int y = 50; y < 66; ++y) name_shown = name_shown || pixel(50 + 16 * 8 + 2, y) == 7;
  EXPECT_TRUE(name_shown) << "the 'M' of the name follows the prefix";
}

TEST_F(PresenterTest, EmptyListShowsThePrefixAndBlanks) {
  run_with_list({}, true, [] { show_next_picture(); });
  const auto lines = m.trace("draw_text");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["text"], "I CAN'T DISPLAY " + std::string(64, ' '));
  EXPECT_EQ(gif_names(), std::vector<std::string>{""});
}

TEST_F(PresenterTest, RefusedImageDescriptorLeavesTheRawMapAndLoadsNothing) {
  auto p = picture(4, 4, 4, 255);
  p.interlaced = true;
  m.folder().write("I.GIF", gif87a::encode(p));
  Palette after{};
  run_with_list({"I.GIF"}, true, [&] {
    show_next_picture();
    after = show_state().picture_palette;
  });
  for (std::size_t i = 0; i < 48; ++i) ASSERT_EQ(after[i], p.palette[i]) << "unconverted, byte " << i;
  EXPECT_TRUE(m.trace("palette").empty());
  EXPECT_EQ(m.trace("draw_text").size(), 1u);
}

TEST_F(PresenterTest, BrokenDataKeepsTheRowsAndTheLoadedPaletteAndReportsIt) {
  const auto p = picture(64, 64, 8, 255);
  auto bytes = gif87a::encode(p);
  bytes.resize(bytes.size() - 40);
  m.folder().write("CUT.GIF", bytes);
  run_with_list({"CUT.GIF"}, true, [] { show_next_picture(); });
  EXPECT_EQ(m.trace("palette").size(), 1u);
  EXPECT_EQ(m.trace("draw_text").size(), 1u);
  EXPECT_EQ(pixel(0, 0), p.pixels[0]);
  EXPECT_EQ(pixel(0, 63), 0);
}

TEST_F(PresenterTest, RevealFadesInAfterTwoBlackWritesAndHideFadesOut) {
  const auto p = picture(4, 4, 8, 63);
  m.folder().write("P.GIF", gif87a::encode(p));
  machine::Ticks shown = 0, revealed = 0, hidden = 0;
  Palette kept{};
  run_with_list({"P.GIF"}, true, [&] {
    show_next_picture();
    shown = m.pc().timeline().now();
    reveal_picture();
    revealed = m.pc().timeline().now();
    hide_picture();
    hidden = m.pc().timeline().now();
    kept = show_state().picture_palette;
  });
  // Retraces at 59.94 Hz fall on whole ticks, a tick either way.
  const double frame = machine::kTicksPerSecond / m.pc().vga().refresh_hz();
  EXPECT_NEAR(static_cast<double>(revealed - shown), 68 * frame, 1.0);
  EXPECT_NEAR(static_cast<double>(hidden - revealed), 64 * frame, 1.0);
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(kept[i], p.palette[i]) << "the fades leave the palette alone";

  // The order: the load, two writes, the screen on, 32 writes in, 32 out.
  std::vector<testing_support::TraceEvent> steps;
  for (const auto& e : m.trace()) {
    if (e.ev == "palette" || e.ev == "screen") steps.push_back(e);
  }
  ASSERT_EQ(steps.size(), 1u + 1u + 2u + 1u + 32u + 32u);
  EXPECT_EQ(steps[0].ev, "screen");
  EXPECT_EQ(steps[0]["on"], "false");
  auto sum_at = [&](int level) {
    int sum = 0;
    for (const auto b : kept) sum += b * level / 256;
    return std::to_string(sum);
  };
  EXPECT_EQ(steps[1]["sum"], sum_at(256));
  EXPECT_EQ(steps[2]["sum"], sum_at(128));
  EXPECT_EQ(steps[3]["sum"], "0");
  EXPECT_EQ(steps[4].ev, "screen");
  EXPECT_EQ(steps[4]["on"], "true");
  for (int w = 0; w < 32; ++w) {
    EXPECT_EQ(steps[static_cast<std::size_t>(5 + w)]["sum"], sum_at(w < 31 ? 8 * (w + 1) : 256)) << "in " << w;
    EXPECT_EQ(steps[static_cast<std::size_t>(37 + w)]["sum"], sum_at(w < 31 ? 248 - 8 * w : 0)) << "out " << w;
  }
  for (const auto b : m.pc().vga().dac) ASSERT_EQ(b, 0);
  EXPECT_TRUE(m.pc().vga().refresh_on);
}

TEST_F(PresenterTest, FadesOfAFailedSongUseTheLastStoredPalette) {
  const auto p = picture(4, 4, 8, 63);
  m.folder().write("P.GIF", gif87a::encode(p));
  run_with_list({"P.GIF", "MISSING.GIF"}, true, [&] {
    show_next_picture();
    show_next_picture();
    reveal_picture();
  });
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(m.pc().vga().dac[i], p.palette[i]) << "byte " << i;
}

}  // namespace
