/*
 * Calls the FM driver's functions by number through a fresh rig and checks what comes back in
 * registers, machine memory and the trace. The install tests look at where the driver sits in
 * memory. The status tests start music, let machine time pass and read the status, which is
 * non-zero while the music plays.
 */
#include <gtest/gtest.h>

#include "fmdrv/driver_rig.h"

using fm_testing::DriverRig;
using fm_testing::MusicBytes;

namespace {

// Zero bytes are kept in the string, so callers compare with strings of explicit length.
std::string bytes_at(machine::Pc& pc, machine::FarAddress at, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s.push_back(static_cast<char>(pc.memory().read8(at.plus(static_cast<std::uint32_t>(i)))));
  return s;
}

TEST(FmDriverInstall, SignatureAtOffset0103OfTheSegmentOfItsVector) {
  for (std::uint8_t vector : {std::uint8_t{0x80}, std::uint8_t{0xA3}, std::uint8_t{0xBF}}) {
    DriverRig rig("nuked", vector);
    const machine::FarAddress handler = rig.pc().vector(vector);
    EXPECT_TRUE(rig.pc().has_routine(handler));
    // The length is given because the signature's sixth byte is a zero, which a plain literal
    // would lose.
    EXPECT_EQ(bytes_at(rig.pc(), {handler.segment, 0x0103}, 6), std::string("FMDRV\0", 6)) << int{vector};
  }
}

TEST(FmDriverInstall, ItsSegmentIsReservedFromDos) {
  DriverRig rig;
  const std::uint16_t driver_segment = rig.pc().vector(0x80).segment;
  // Every later block lies elsewhere.
  for (int i = 0; i < 4; ++i) {
    // No block is freed, so each request has to find a new place.
    const std::uint16_t s = rig.pc().dos().memory().allocate(0x10).value();
    EXPECT_NE(s, driver_segment);
  }
}

TEST(FmDriverFunctions, StatusAddressCallGivesTheAddressBack) {
  // A caller that keeps DX:AX and registers them again names the same byte.
  DriverRig rig;
  const machine::Registers r = rig.call(1, 0x1234, 0, 0x5000);
  EXPECT_EQ(r.dx, 0x5000);
  EXPECT_EQ(r.ax, 0x1234);
}

TEST(FmDriverFunctions, ChannelTableIsSixteenBytesInsideTheDriver) {
  DriverRig rig;
  const machine::Registers r = rig.call(12);
  EXPECT_EQ(r.dx, rig.pc().vector(0x80).segment);
  const machine::FarAddress table{r.dx, r.ax};
  // No music has been played yet, so the whole table is still zero.
  EXPECT_EQ(bytes_at(rig.pc(), table, 16), std::string(16, '\0'));
  // Clear of the signature.
  EXPECT_TRUE(table.offset >= 0x0109 || table.offset + 16 <= 0x0103);
}

TEST(FmDriverFunctions, VersionAndTheFunctionsThatDoLittle) {
  DriverRig rig;
  EXPECT_NE(rig.call(0).ax, 0);
  // The argument 7 makes sure that a returned 0 was set by the driver and not left over from the
  // call.
  for (int fn : {3, 5, 13, 14, 15}) EXPECT_EQ(rig.call(static_cast<std::uint16_t>(fn), 7).ax, 0) << fn;
  EXPECT_EQ(rig.call(11).ax, 0xFFFF);
  EXPECT_EQ(rig.call(16).ax, 0xFFFF);
}

TEST(FmDriverFunctions, EveryCallIsTracedWithItsFunction) {
  DriverRig rig;
  rig.call(0);
  rig.call(8);
  rig.call(11);
  const auto events = rig.fixture().trace("fm");
  ASSERT_EQ(events.size(), 4u);  // the rig's own function 1 first
  EXPECT_EQ(events[0]["fn"], "1");
  EXPECT_EQ(events[1]["fn"], "0");
  EXPECT_EQ(events[2]["fn"], "8");
  EXPECT_EQ(events[3]["fn"], "11");
}

TEST(FmDriverFunctions, StatusNonZeroFromPlayUntilStop) {
  DriverRig rig;
  // The note lasts 10000 ticks, at 96 a second more than a minute and a half, so the music cannot
  // end by itself in the 200 ms waited; only function 7 stops it.
  rig.play(MusicBytes().on(0, 0, 60).off(10000, 0, 60).end(0), 12429);
  EXPECT_NE(rig.status(), 0);
  rig.pc().let_time_pass(machine::milliseconds(200));
  EXPECT_NE(rig.status(), 0);
  EXPECT_EQ(rig.call(7).ax, 0);
  EXPECT_EQ(rig.status(), 0);
  rig.pc().let_time_pass(machine::milliseconds(200));
  EXPECT_EQ(rig.status(), 0);
  EXPECT_EQ(rig.call(7).ax, 1);  // nothing left to stop
}

TEST(FmDriverFunctions, ResetEndsTheMusic) {
  DriverRig rig;
  rig.play(MusicBytes().on(0, 0, 60).end(10000), 12429);
  rig.call(8);
  EXPECT_EQ(rig.status(), 0);
  // Time passes after the reset to show that no later tick raises the status again.
  rig.pc().let_time_pass(machine::milliseconds(100));
  EXPECT_EQ(rig.status(), 0);
}

TEST(FmDriverFunctions, NoStatusWritesWhileTheAddressIsZero) {
  DriverRig rig;
  // The first interrupt vector lies at 0:0, so a status written through a zero address would
  // damage it.
  const std::uint16_t vector0 = rig.pc().memory().read16({0, 0});
  rig.call(1, 0, 0, 0);
  rig.play(MusicBytes().control(0, 0, 0x66, 9).end(5), 12429);
  rig.pc().let_time_pass(machine::milliseconds(200));
  EXPECT_EQ(rig.pc().memory().read16({0, 0}), vector0);
}

}  // namespace
