#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "program/drivers/fm_link.h"
#include "support/machine_fixture.h"
#include "support/recording_fm_driver.h"

using testing_support::RecordingFmDriver;

namespace {

const std::string kGood("FMDRV\0", 6);

struct Installed {
  std::uint8_t vector;
  std::string signature;
};

struct DiscoveryCase {
  const char* name;
  std::vector<Installed> drivers;
  std::uint16_t found;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

class FmFindDriver : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(FmFindDriver, LowestSignedVectorFrom80hToBFhWins) {
  testing_support::MachineFixture m;
  std::vector<std::unique_ptr<RecordingFmDriver>> drivers;
  std::uint16_t segment = 0x9000;
  for (const Installed& d : GetParam().drivers) {
    drivers.push_back(std::make_unique<RecordingFmDriver>(m.pc(), d.vector, segment, d.signature));
    segment = static_cast<std::uint16_t>(segment + 0x100);
  }
  m.run([&] {
    fm_driver_state().interrupt_number = 0x80;
    EXPECT_EQ(fm_find_driver(), GetParam().found);
    const std::uint8_t expected_number = GetParam().found == 0 ? 0x80 : static_cast<std::uint8_t>(GetParam().found);
    EXPECT_EQ(fm_driver_state().interrupt_number, expected_number);
  });
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    const bool is_found = GetParam().drivers[i].vector == GetParam().found;
    EXPECT_EQ(drivers[i]->calls().size(), is_found ? 1u : 0u) << "driver " << i;
    if (is_found) {
      EXPECT_EQ(drivers[i]->calls()[0].bx, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, FmFindDriver,
    ::testing::Values(DiscoveryCase{"two", {{0x90, kGood}, {0x85, kGood}}, 0x85},
                      DiscoveryCase{"sixth_byte_not_zero", {{0x81, std::string("FMDRV\1", 6)}, {0x83, kGood}}, 0x83},
                      DiscoveryCase{"other_text", {{0x80, std::string("FMDRX\0", 6)}}, 0},
                      DiscoveryCase{"only_at_BFh", {{0xBF, kGood}}, 0xBF},
                      DiscoveryCase{"outside_the_range", {{0x7F, kGood}, {0xC0, kGood}}, 0},
                      DiscoveryCase{"none", {}, 0}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& p) { return std::string(p.param.name); });

TEST(FmFindDriver, LaterCallsGoThroughTheVectorFound) {
  testing_support::MachineFixture m;
  RecordingFmDriver high(m.pc(), 0x90, 0x9000);
  RecordingFmDriver low(m.pc(), 0x85, 0x9100);
  m.run([&] {
    fm_find_driver();
    fm_reset();
    fm_set_clock_divisor(12429);
    fm_stop_music();
  });
  EXPECT_TRUE(high.calls().empty());
  EXPECT_EQ(low.functions(), (std::vector<std::uint16_t>{1, 8, 4, 7}));
}

TEST(FmFindDriver, RegistersTheStatusByteAndKeepsWhatTheDriverLeft) {
  testing_support::MachineFixture m;
  RecordingFmDriver d(m.pc(), 0x88, 0x9000);
  d.set_left({0x1234, 0x5678});
  m.run([&] {
    fm_find_driver();
    EXPECT_EQ(fm_driver_state().kept_status_address, (machine::FarAddress{0x1234, 0x5678}));
    d.set_left({0x4321, 0x8765});
    fm_find_driver();
    EXPECT_EQ(fm_driver_state().kept_status_address, (machine::FarAddress{0x4321, 0x8765}));
    fm_reregister_status();
  });
  ASSERT_EQ(d.calls().size(), 3u);
  const auto status = machine::FarAddress{d.calls()[0].dx, d.calls()[0].ax};
  EXPECT_EQ(d.calls()[1].dx, status.segment) << "the same byte both times";
  EXPECT_EQ(d.calls()[1].ax, status.offset);
  EXPECT_EQ(d.calls()[2].bx, 1);
  EXPECT_EQ(d.calls()[2].dx, 0x4321);
  EXPECT_EQ(d.calls()[2].ax, 0x8765);
}

TEST(FmFindDriver, FailedDiscoveryChangesNothing) {
  testing_support::MachineFixture m;
  m.run([&] {
    fm_driver_state().interrupt_number = 0x9A;
    fm_driver_state().kept_status_address = {0x0101, 0x0202};
    EXPECT_EQ(fm_find_driver(), 0);
    EXPECT_EQ(fm_driver_state().interrupt_number, 0x9A);
    EXPECT_EQ(fm_driver_state().kept_status_address, (machine::FarAddress{0x0101, 0x0202}));
  });
}

TEST(FmDriverCalls, RegistersOfEachOperation) {
  testing_support::MachineFixture m;
  RecordingFmDriver d(m.pc(), 0x80, 0x9000);
  m.run([&] {
    fm_find_driver();
    fm_set_instruments({0x2345, 0x0042}, 7);
    fm_play_music({0x2345, 0x0150});
    fm_pause_music();
    fm_resume_music();
  });
  ASSERT_EQ(d.calls().size(), 5u);
  const auto& ins = d.calls()[1];
  EXPECT_EQ(ins.bx, 2);
  EXPECT_EQ(ins.dx, 0x2345);
  EXPECT_EQ(ins.ax, 0x0042);
  EXPECT_EQ(ins.cx, 7);
  const auto& play = d.calls()[2];
  EXPECT_EQ(play.bx, 6);
  EXPECT_EQ(play.dx, 0x2345);
  EXPECT_EQ(play.ax, 0x0150);
  EXPECT_EQ(d.calls()[3].bx, 9);
  EXPECT_EQ(d.calls()[4].bx, 10);
}

TEST(FmDriverCalls, TheDriversAxComesBackUnchanged) {
  testing_support::MachineFixture m;
  const machine::FarAddress code{0x9000, 0x0040};
  m.pc().memory().write_string({0x9000, 0x0103}, kGood);
  m.pc().place_routine(code, [](machine::Registers& r) { r.ax = static_cast<std::uint16_t>(0xA000 + r.bx); });
  m.pc().set_vector(0x80, code);
  m.run([&] {
    fm_find_driver();
    EXPECT_EQ(fm_reset(), 0xA008);
    EXPECT_EQ(fm_set_clock_divisor(1), 0xA004);
    EXPECT_EQ(fm_set_instruments({}, 0), 0xA002);
    EXPECT_EQ(fm_play_music({}), 0xA006);
    EXPECT_EQ(fm_stop_music(), 0xA007);
    EXPECT_EQ(fm_pause_music(), 0xA009);
    EXPECT_EQ(fm_resume_music(), 0xA00A);
  });
}

}  // namespace
