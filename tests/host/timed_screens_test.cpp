// The window's queue of screens: each shown from its own machine time, the
// newest due one at a time, and a window that falls behind losing the
// oldest first.
#include "host/sdl/timed_screens.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

host::IndexedScreen screen_of(std::uint8_t index) {
  host::IndexedScreen s;
  s.width = 2;
  s.height = 1;
  s.pixels = {index, index};
  return s;
}

// Times a display frame (16.7 ms) apart, as a fade's steps are.
constexpr machine::Ticks kFrame = machine::kTicksPerSecond / 60;

TEST(TimedScreens, EachScreenIsDueFromItsOwnTimeAndTheNewestDueOneIsTaken) {
  host::TimedScreens screens;
  screens.add(100 * kFrame, screen_of(1));
  screens.add(200 * kFrame, screen_of(2));
  screens.add(300 * kFrame, screen_of(3));
  host::IndexedScreen out;
  machine::Ticks at = 0;
  EXPECT_FALSE(screens.take_due(100 * kFrame - 1, out, at));
  EXPECT_EQ(screens.next_time(), 100 * kFrame);
  ASSERT_TRUE(screens.take_due(100 * kFrame, out, at));
  EXPECT_EQ(at, 100 * kFrame);
  EXPECT_EQ(out, screen_of(1));
  // Both 2 and 3 are due by 300: the window shows the newest.
  ASSERT_TRUE(screens.take_due(350 * kFrame, out, at));
  EXPECT_EQ(at, 300 * kFrame);
  EXPECT_EQ(out, screen_of(3));
  EXPECT_FALSE(screens.take_due(1000 * kFrame, out, at));
  EXPECT_FALSE(screens.next_time().has_value());
}

TEST(TimedScreens, AFullQueueLosesItsOldestScreen) {
  host::TimedScreens screens(2);
  screens.add(10 * kFrame, screen_of(1));
  screens.add(20 * kFrame, screen_of(2));
  screens.add(30 * kFrame, screen_of(3));
  EXPECT_EQ(screens.next_time(), 20 * kFrame);
  host::IndexedScreen out;
  machine::Ticks at = 0;
  ASSERT_TRUE(screens.take_due(25 * kFrame, out, at));
  EXPECT_EQ(out, screen_of(2));
  ASSERT_TRUE(screens.take_due(30 * kFrame, out, at));
  EXPECT_EQ(out, screen_of(3));
}

// Changes closer together than a display frame keep one place in the queue,
// at the first one's time, with the last one's picture.
TEST(TimedScreens, ScreensWithinOneFrameShareItsPlace) {
  host::TimedScreens screens;
  screens.add(kFrame, screen_of(1));
  screens.add(kFrame + machine::milliseconds(3), screen_of(2));
  screens.add(kFrame + machine::milliseconds(6), screen_of(3));
  screens.add(3 * kFrame, screen_of(4));
  host::IndexedScreen out;
  machine::Ticks at = 0;
  ASSERT_TRUE(screens.take_due(kFrame, out, at));
  EXPECT_EQ(at, kFrame);
  EXPECT_EQ(out, screen_of(3));
  ASSERT_TRUE(screens.take_due(3 * kFrame, out, at));
  EXPECT_EQ(out, screen_of(4));
}

// Storage goes round: what the window gives back is used for later screens,
// and a screen taken is whole whatever storage it lands in.
TEST(TimedScreens, ScreensStayWholeAsTheirStorageIsReused) {
  host::TimedScreens screens(3);
  host::IndexedScreen out;
  machine::Ticks at = 0;
  for (int i = 0; i < 50; ++i) {
    screens.add(i * kFrame, screen_of(static_cast<std::uint8_t>(i)));
    if (i % 3 == 2) {
      ASSERT_TRUE(screens.take_due(i * kFrame, out, at));
      EXPECT_EQ(at, i * kFrame);
      EXPECT_EQ(out, screen_of(static_cast<std::uint8_t>(i)));
      out.pixels.assign(7, 99);  // the window's leftovers
    }
  }
}

}  // namespace
