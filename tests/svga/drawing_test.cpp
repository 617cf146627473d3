// The mode, pixels, boxes, flood fill and text.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/pc/bios.h"
#include "support/machine_fixture.h"

namespace {

// Each test gets a fresh machine that is already in the graphics mode. Test pictures are written
// straight into frame memory with put and counted there with count, so they do not depend on the
// drawing calls under test. Single pixels are read back through the library's own get_pixel.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.svga().enter_640x480()); }
  int pixel(int x, int y) { return m.svga().get_pixel(x, y); }
  // One byte per pixel, row after row: (639, 479) is byte 479 * 640 + 639 = 307199, the last one.
  // There is no range check, so the caller must stay on the screen.
  void put(int x, int y, int c) {
    m.pc().vga().frame[static_cast<std::size_t>(y * 640 + x)] = static_cast<std::uint8_t>(c);
  }
  // Looks at the whole frame, so an exact count also catches pixels drawn where no test reads.
  long count(int colour) {
    const auto& f = m.pc().vga().frame;
    return std::count(f.begin(), f.end(), static_cast<std::uint8_t>(colour));
  }

  testing_support::MachineFixture m;
};

TEST_F(DrawingTest, EnteringTheModeClearsTheScreen) {
  // SetUp has already cleared the screen once. Filling it with 5 makes sure that the zeros counted
  // below come from the second entry.
  std::fill(m.pc().vga().frame.begin(), m.pc().vga().frame.end(), 5);
  ASSERT_TRUE(m.svga().enter_640x480());
  EXPECT_EQ(count(0), 640L * 480L);
  EXPECT_EQ(m.pc().vga().mode, machine::Vga::kMode640x480x256);
  EXPECT_TRUE(m.pc().vga().graphics);
}

TEST_F(DrawingTest, PixelsOffTheScreenReadAsZero) {
  put(0, 0, 3);
  put(639, 479, 4);
  EXPECT_EQ(pixel(0, 0), 3);
  EXPECT_EQ(pixel(639, 479), 4);
  // Most of these points are one step past a single edge. Taken as a plain offset, (640, 479)
  // would be one byte past the frame, and (-1, 0) one byte before it.
  for (const auto& [x, y] : {std::pair{-1, 0}, {640, 479}, {639, 480}, {0, -1}, {-32768, 32767}}) {
    EXPECT_EQ(pixel(x, y), 0) << x << ", " << y;
  }
}

TEST_F(DrawingTest, BoxIsAnOutlineWhicheverCornersComeFirst) {
  // The corners are given as bottom right, then top left. The box is 21 wide and 16 high; the
  // corners belong to the horizontal sides, which leaves 14 pixels for each vertical one, 70 in
  // all.
  m.svga().draw_box(1, 9, 30, 20, 10, 5);
  EXPECT_EQ(count(9), 2L * 21 + 2L * 14);
  for (const auto& [x, y] : {std::pair{10, 5}, {30, 20}, {10, 20}, {30, 5}, {20, 5}, {10, 12}}) {
    EXPECT_EQ(pixel(x, y), 9) << x << ", " << y;
  }
  EXPECT_EQ(pixel(20, 12), 0);
}

TEST_F(DrawingTest, BoxIsClippedToTheScreen) {
  // All four sides lie off the screen, so nothing may appear. Moving the corners to the nearest
  // screen edge instead of clipping would draw a frame around the screen.
  m.svga().draw_box(1, 2, -10, -10, 700, 500);
  EXPECT_EQ(count(2), 0);
  // The left side is off the screen. Top and bottom keep x = 0 to 10, 11 pixels each, and the
  // right side adds y = 101 to 199, which is 99.
  m.svga().draw_box(1, 2, -10, 100, 10, 200);
  EXPECT_EQ(count(2), 2L * 11 + 99) << "top, bottom and the right edge between them";
}

TEST_F(DrawingTest, FillTakesTheFourConnectedRegionOnly) {
  // A ring of colour 1 with a hole of 0 inside it, and a pixel of 0 that
  // touches the ring diagonally only.
  m.svga().draw_box(1, 1, 100, 100, 110, 110);
  // The arguments are the seed's x and y, the old colour and the new one. The box spans 11 pixels
  // each way, so its outline has 40 and its inside 9 by 9.
  m.svga().fill_area(0, 0, 0, 6);
  EXPECT_EQ(pixel(105, 105), 0) << "enclosed pixels keep their colour";
  // (99, 99) meets the ring at a corner only and is reached from the outside around it.
  EXPECT_EQ(pixel(99, 99), 6);
  EXPECT_EQ(pixel(639, 479), 6);
  EXPECT_EQ(count(0), 9L * 9);
  EXPECT_EQ(count(1), 40);

  ASSERT_TRUE(m.svga().enter_640x480());
  // A pixel of 0 walled in on its four sides but open at its corners.
  for (const auto& [x, y] : {std::pair{299, 300}, {301, 300}, {300, 299}, {300, 301}}) put(x, y, 1);
  // (299, 299) and (300, 300) share just a corner. A fill that also stepped diagonally would get
  // in there.
  m.svga().fill_area(0, 0, 0, 7);
  EXPECT_EQ(pixel(299, 299), 7);
  EXPECT_EQ(pixel(300, 300), 0) << "no leak through a corner";
}

TEST_F(DrawingTest, FillOfPictureBorderJoinsItsColourZeroPixels) {
  // A picture drawn at (10, 10) whose border pixels are of colour 0 in
  // places: those join the background's region; an enclosed one does not.
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) put(x, y, 3);
  put(10, 15, 0);  // on the left border
  put(15, 15, 0);  // enclosed
  m.svga().fill_area(0, 0, 0, 8);
  EXPECT_EQ(pixel(10, 15), 8);
  EXPECT_EQ(pixel(15, 15), 0);
}

TEST_F(DrawingTest, FillOfTheWholeScreenAndOfAMaze) {
  m.svga().fill_area(320, 240, 0, 4);
  EXPECT_EQ(count(4), 640L * 480L);

  // A serpentine: walls on every other column, open at alternate ends, so the
  // region is one path that turns 320 times.
  ASSERT_TRUE(m.svga().enter_640x480());
  // Wall 1 is open at the bottom, wall 3 at the top, and so on. The 320 even columns and one gap
  // in each of the 320 walls leave 153,920 pixels open, a path far longer than any a plain picture
  // gives the fill to keep track of.
  for (int x = 1; x < 640; x += 2) {
    const int gap = (x / 2) % 2 == 0 ? 479 : 0;
    for (int y = 0; y < 480; ++y) {
      if (y != gap) put(x, y, 1);
    }
  }
  const long open = count(0);
  m.svga().fill_area(0, 0, 0, 5);
  EXPECT_EQ(count(5), open);
}

TEST_F(DrawingTest, FillDoesNothingUnlessTheSeedHasTheOldColour) {
  put(5, 5, 2);
  // Four seeds that must be refused: a pixel of colour 2 where 3 is asked for, a point off the
  // screen, an old colour equal to the new one, and 256, which would match the background if it
  // were narrowed to a byte.
  m.svga().fill_area(5, 5, 3, 9);
  m.svga().fill_area(-1, 5, 0, 9);
  m.svga().fill_area(0, 0, 0, 0);
  m.svga().fill_area(0, 0, 256, 9);
  EXPECT_EQ(count(9), 0);
  EXPECT_EQ(pixel(5, 5), 2);
}

// Replaces the font with one whose only visible character is 'A', so that each expected pixel can
// be worked out by hand.
class TextTest : public DrawingTest {
 protected:
  // The base set-up comes first for the graphics mode, and the glyphs are written last so that no
  // earlier step can replace them. Glyphs start 2 bytes into the font and take 16 bytes each, one
  // per row: 'A' is 65, so it starts at 2 + 65 * 16 = 1042.
  void SetUp() override {
    DrawingTest::SetUp();
    m.svga().detect_adapter();
    auto& font = m.svga().current_font();
    std::fill(font.begin() + 2, font.end(), 0);
    // 'A': rows 0 and 15 full, the rest only the leftmost pixel.
    for (int r = 0; r < 16; ++r) font[static_cast<std::size_t>(2 + 'A' * 16 + r)] = r == 0 || r == 15 ? 0xFF : 0x80;
  }
};

TEST_F(TextTest, CellsAreOpaqueSetBitsForegroundClearBitsBackground) {
  m.svga().draw_text(1, 12, 3, "A A", 100, 50);
  for (int x = 100; x < 108; ++x) {
    EXPECT_EQ(pixel(x, 50), 12);
    EXPECT_EQ(pixel(x, 65), 12);
  }
  // Row 57 is glyph row 7, which holds 0x80: the highest bit is the leftmost pixel and the other
  // seven are background.
  EXPECT_EQ(pixel(100, 57), 12);
  EXPECT_EQ(pixel(101, 57), 3);
  for (int y = 50; y < 66; ++y)
    for (int x = 108; x < 116; ++x) ASSERT_EQ(pixel(x, y), 3) << "the blank is painted in the background";
  EXPECT_EQ(pixel(116, 57), 12);
  EXPECT_EQ(pixel(124, 57), 0) << "three cells, no more";
  EXPECT_EQ(pixel(100, 66), 0);
  EXPECT_EQ(count(12) + count(3), 3L * 8 * 16);
}

TEST_F(TextTest, TraceHasEveryCallEvenAnEmptyOne) {
  // The empty text must leave the screen alone yet still be traced, as event 0. The event checked
  // field by field below is the second call.
  m.svga().draw_text(1, 7, 0, "", 5, 6);
  EXPECT_EQ(count(0), 640L * 480L);
  m.svga().draw_text(1, 7, 0, "A\xE9", 50, 60);
  const auto events = m.trace("draw_text");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["x"], "50");
  EXPECT_EQ(events[1]["y"], "60");
  EXPECT_EQ(events[1]["fg"], "7");
  EXPECT_EQ(events[1]["bg"], "0");
  EXPECT_EQ(events[1]["text"], "A\xE9");
}

TEST_F(TextTest, TextIsCutAt1024PixelsAndAtTheScreenEdges) {
  // 200 characters would be 1600 pixels wide. Starting at -500 puts the 1024-pixel limit at x =
  // 523, well inside the screen, so the cut seen here cannot be the screen edge's doing.
  m.svga().draw_text(1, 1, 2, std::string(200, 'A'), -500, 0);
  EXPECT_EQ(pixel(523, 0), 1) << "the 128th cell ends at -500 + 1023";
  EXPECT_EQ(pixel(524, 0), 0);
  ASSERT_TRUE(m.svga().enter_640x480());
  // The text is 24 by 16 pixels, of which columns 630 to 639 and rows 470 to 479 fit: 100 pixels.
  // Unclipped, x = 640 in row 470 would land on (0, 471).
  m.svga().draw_text(1, 1, 2, "AAA", 630, 470);
  EXPECT_EQ(pixel(639, 470), 1);
  EXPECT_EQ(pixel(0, 471), 0) << "no wrap to the next line";
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(count(1) + count(2), 10L * 10);
}

TEST_F(TextTest, DrawingGoesOnWhileTheDisplayIsBlank) {
  machine::Registers r;
  // Video BIOS function 12h with BL = 36h switches the screen refresh; AL = 1 turns it off. Frame
  // memory can still be written, and drawing must not turn the refresh back on.
  r.ax = 0x1201;
  r.bx = 0x0036;
  m.pc().interrupt(0x10, r);
  ASSERT_FALSE(m.pc().vga().refresh_on);
  m.svga().draw_text(1, 1, 2, "A", 0, 0);
  m.svga().draw_box(1, 4, 20, 20, 30, 30);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(20, 20), 4);
  EXPECT_FALSE(m.pc().vga().refresh_on);
}

}  // namespace
