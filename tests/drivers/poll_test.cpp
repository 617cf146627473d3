#include <gtest/gtest.h>

#include <ostream>

#include "program/drivers/fm_link.h"
#include "support/machine_fixture.h"
#include "support/recording_fm_driver.h"

namespace {

struct PollCase {
  std::uint8_t before;
  std::uint16_t result;
  std::uint8_t after;
};

// The case by the status byte it finds: "byte_07".
void PrintTo(const PollCase& c, std::ostream* os) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  *os << "byte_" << kHex[c.before >> 4] << kHex[c.before & 0x0F];
}

class FmPollStatus : public ::testing::TestWithParam<PollCase> {};

TEST_P(FmPollStatus, TestAndReplace) {
  testing_support::MachineFixture m;
  testing_support::RecordingFmDriver d(m.pc(), 0x80, 0x9000);
  m.run([&] {
    fm_find_driver();
    auto byte = m.pc().memory().atomic_byte(d.status_address());
    byte.store(GetParam().before);
    EXPECT_EQ(fm_poll_status(), GetParam().result);
    EXPECT_EQ(byte.load(), GetParam().after);
    // A value is reported once; then FFh (or 0 stays 0).
    EXPECT_EQ(fm_poll_status(), GetParam().after);
  });
}

INSTANTIATE_TEST_SUITE_P(Bytes, FmPollStatus,
                         ::testing::Values(PollCase{0x00, 0x00, 0x00}, PollCase{0xFF, 0xFF, 0xFF},
                                           PollCase{0x07, 0x07, 0xFF}, PollCase{0x01, 0x01, 0xFF}));

TEST(FmPollStatus, InterruptFlagComesBackAsItWas) {
  testing_support::MachineFixture m;
  testing_support::RecordingFmDriver d(m.pc(), 0x80, 0x9000);
  m.run([&] {
    fm_find_driver();
    m.pc().memory().atomic_byte(d.status_address()).store(5);
    for (bool on : {true, false, true}) {
      m.pc().set_interrupts_enabled(on);
      fm_poll_status();
      EXPECT_EQ(m.pc().interrupts_enabled(), on);
    }
  });
}

TEST(FmPollStatus, MakesNoDriverCall) {
  testing_support::MachineFixture m;
  testing_support::RecordingFmDriver d(m.pc(), 0x80, 0x9000);
  m.run([&] {
    fm_find_driver();
    const auto calls = d.calls().size();
    for (int i = 0; i < 10; ++i) fm_poll_status();
    EXPECT_EQ(d.calls().size(), calls);
  });
}

}  // namespace
