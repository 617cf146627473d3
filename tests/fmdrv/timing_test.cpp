#include <gtest/gtest.h>

#include <ostream>

#include "fmdrv/driver_rig.h"

using fm_testing::DriverRig;
using fm_testing::MusicBytes;

namespace {

struct LengthCase {
  std::uint16_t divisor;
  std::vector<std::uint32_t> delays;
};

// The case by its clock and its number of delays: "divisor_12429_5_delays".
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << "divisor_" << c.divisor << "_" << c.delays.size() << "_delays";
}

class FmDriverLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FmDriverLength, PlayedLengthIsTheSumOfItsDelaysAtItsClock) {
  const LengthCase& c = GetParam();
  DriverRig rig;
  MusicBytes music;
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < c.delays.size(); ++i) {
    music.on(c.delays[i], 0, 60 + static_cast<int>(i % 12));
    total += c.delays[i];
  }
  music.end(0);
  rig.play(music, c.divisor);
  const machine::Ticks divisor = c.divisor == 0 ? 65536 : c.divisor;
  const machine::Ticks expected = total * divisor;
  const machine::Ticks took = rig.ticks_until_silent_status(expected + 10 * divisor);
  ASSERT_GE(took, 0);
  EXPECT_NEAR(static_cast<double>(took), static_cast<double>(expected), static_cast<double>(divisor));
}

INSTANTIATE_TEST_SUITE_P(Songs, FmDriverLength,
                         ::testing::Values(LengthCase{12429, {0, 96, 48, 48, 200}}, LengthCase{29830, {10, 10, 10}},
                                           LengthCase{9943, {1, 1, 1, 1, 1, 1, 1, 500}},
                                           LengthCase{0, {5, 3}},  // 0 counts as 65,536
                                           LengthCase{752, {1000, 3000}}, LengthCase{12429, {0}}));

TEST(FmDriverTiming, DivisorZeroCountsAs65536) {
  DriverRig rig;
  rig.play(MusicBytes().end(4), 0);
  const machine::Ticks took = rig.ticks_until_silent_status(100 * 65536);
  EXPECT_NEAR(static_cast<double>(took), 4.0 * 65536, 65536);
}

TEST(FmDriverTiming, PauseHoldsTheMusicAndResumeGoesOn) {
  DriverRig rig;
  const std::uint16_t divisor = 12429;
  rig.play(MusicBytes().on(0, 0, 60).end(96), divisor);  // one second
  rig.pc().let_time_pass(machine::milliseconds(400));
  EXPECT_EQ(rig.call(9).ax, 0);
  rig.pc().let_time_pass(machine::milliseconds(3000));
  EXPECT_NE(rig.status(), 0) << "paused music keeps its status";
  EXPECT_EQ(rig.call(9).ax, 1) << "already paused";
  EXPECT_EQ(rig.call(10).ax, 0);
  const machine::Ticks rest = rig.ticks_until_silent_status(machine::milliseconds(5000));
  EXPECT_NEAR(static_cast<double>(rest), static_cast<double>(machine::milliseconds(600)), 2.0 * divisor);
  EXPECT_EQ(rig.call(10).ax, 1) << "nothing to resume";
}

TEST(FmDriverTiming, PausedSongIsSilent) {
  DriverRig rig;
  rig.play(MusicBytes().on(0, 0, 69).end(960), 12429, {fm_testing::sine_instrument()});
  EXPECT_GT(fm_testing::rms(rig.capture(machine::milliseconds(100))), 0.01);
  rig.call(9);
  const auto paused = rig.capture(machine::milliseconds(300));
  EXPECT_LT(fm_testing::rms(paused, paused.size() / 2), 0.001);
}

TEST(FmDriverTiming, MarkerValueGoesToTheStatusByte) {
  DriverRig rig;
  rig.play(MusicBytes().control(10, 0, 0x66, 7).control(10, 0, 0x66, 0).end(100), 12429);
  rig.pc().memory().atomic_byte(rig.status_address()).store(0xFF);
  rig.pc().let_time_pass(5 * 12429);
  EXPECT_EQ(rig.status(), 0xFF);
  rig.pc().let_time_pass(10 * 12429);
  EXPECT_EQ(rig.status(), 7);
  rig.pc().let_time_pass(10 * 12429);
  EXPECT_EQ(rig.status(), 7) << "a marker of 0 is not the end of the music";
}

TEST(FmDriverTiming, DivisorChangeTakesEffectWhilePlaying) {
  DriverRig rig;
  rig.play(MusicBytes().end(100), 65535);
  rig.call(4, 1193);  // 1 ms ticks
  const machine::Ticks took = rig.ticks_until_silent_status(machine::milliseconds(1000), 50);
  EXPECT_NEAR(static_cast<double>(took), 100.0 * 1193, 1193);
}

}  // namespace
