#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <random>

#include "fmdrv/driver_rig.h"

using fm_testing::DriverRig;
using fm_testing::MusicBytes;

namespace {

constexpr std::uint16_t kDivisor = 12429;
constexpr machine::Ticks kSecond = machine::kTicksPerSecond;

struct BadCase {
  const char* name;
  MusicBytes music;
  machine::Ticks ends_within;  // machine time by which the status must be 0
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class FmDriverBadMusic : public ::testing::TestWithParam<BadCase> {};

TEST_P(FmDriverBadMusic, EndsCleanly) {
  DriverRig rig;
  rig.play(GetParam().music, kDivisor);
  const machine::Ticks took = rig.ticks_until_silent_status(GetParam().ends_within, 1000);
  EXPECT_GE(took, 0) << GetParam().name;
  EXPECT_EQ(rig.call(6, DriverRig::kMusicOffset, 0, rig.song_segment()).ax, 0) << "the driver plays on afterwards";
}

MusicBytes zero_delays_forever() {
  MusicBytes m;
  for (int i = 0; i < 20000; ++i) m.on(0, i % 9, 40 + i % 40);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FmDriverBadMusic,
    ::testing::Values(
        // Without an end event the music runs into the zeros behind it, then
        // to the end of its segment.
        BadCase{"no end event", MusicBytes().on(0, 0, 60).off(10, 0, 60), 5 * kSecond},
        BadCase{"data byte with no status", MusicBytes().raw({0x00, 0x3C, 0x40}), kDivisor},
        BadCase{"status byte inside the data", MusicBytes().on(0, 0, 60).raw({0x00, 0x90, 0x91, 0x92}), kDivisor},
        BadCase{"delay of five bytes", MusicBytes().on(0, 0, 60).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), kDivisor},
        BadCase{"meta event longer than the segment", MusicBytes().raw({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}),
                kDivisor},
        BadCase{"sysex longer than the segment", MusicBytes().raw({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F}), kDivisor},
        BadCase{"zero delays forever", zero_delays_forever(), 5 * kSecond}),
    [](const ::testing::TestParamInfo<BadCase>& param_info) {
      std::string n = param_info.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(FmDriverBadMusic, ZeroDelayStreamIsTakenInBoundedSteps) {
  DriverRig rig;
  rig.play(zero_delays_forever(), kDivisor);
  // 20,000 events at once would end the music in the play call; taken a
  // few hundred per tick it is still playing after the first ticks.
  EXPECT_NE(rig.status(), 0);
  rig.pc().let_time_pass(5 * kDivisor);
  EXPECT_NE(rig.status(), 0);
  EXPECT_GE(rig.ticks_until_silent_status(5 * kSecond, 1000), 0);
}

TEST(FmDriverBadMusic, MusicAtTheEndOfItsSegmentDoesNotWrapAround) {
  DriverRig rig;
  // At offset 0 of the segment: a note held for a minute, which a wrap
  // would reach.
  rig.write({rig.song_segment(), 0}, MusicBytes().on(0, 0, 60).end(96 * 60).bytes());
  const MusicBytes tail = MusicBytes().on(0, 0, 64).raw({0x05});  // a delay, then nothing left
  rig.play(tail, kDivisor, {}, static_cast<std::uint16_t>(0x10000 - tail.bytes().size()));
  EXPECT_GE(rig.ticks_until_silent_status(10 * kDivisor, 1000), 0);
}

TEST(FmDriverBadMusic, EventCutByTheSegmentEndEndsTheMusic) {
  DriverRig rig;
  const MusicBytes tail = MusicBytes().on(0, 0, 64).raw({0x00, 0x90, 0x3C});
  rig.play(tail, kDivisor, {}, static_cast<std::uint16_t>(0x10000 - tail.bytes().size()));
  EXPECT_EQ(rig.status(), 0);
}

TEST(FmDriverBadMusic, RandomBytesNeverHurtTheMachine) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    DriverRig rig;
    std::mt19937 random(seed);
    std::vector<std::uint8_t> noise(0x10000 - DriverRig::kMusicOffset);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    // Instruments out of noise too, and as many as a CX can say.
    rig.write({rig.song_segment(), DriverRig::kMusicOffset}, noise);
    rig.call(4, kDivisor);
    rig.call(2, 0x8001, 0xFFFF, rig.song_segment());
    rig.call(6, DriverRig::kMusicOffset, 0, rig.song_segment());
    const auto sound = rig.capture(2 * kSecond);
    for (float x : sound) ASSERT_TRUE(std::isfinite(x));
    rig.call(7);
    EXPECT_EQ(rig.status(), 0) << seed;
  }
}

}  // namespace
