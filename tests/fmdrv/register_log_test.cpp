// The chip register log as the driver keeps it: what the driver tells the
// chip and when, read back from the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "fmdrv/driver_rig.h"
#include "format/register_log/opl_register_log.h"
#include "machine/fmdrv/opl_chip.h"
#include "machine/fmdrv/opl_register_tap.h"

using convert::cmf::chip_notes;
using fm_testing::DriverRig;
using fm_testing::MusicBytes;
using register_log::OplWrite;

namespace {

// The tap stands between the driver and its chip: what the chip sounds,
// from a note to a reset, is the same with a log as without one.
TEST(OplRegisterTap, TheChipSoundsTheSameThroughTheTap) {
  const auto alone = machine::fmdrv::make_opl_chip("");
  const auto tapped = machine::fmdrv::make_opl_chip("");
  register_log::OplLogMemory log;
  machine::fmdrv::OplRegisterTap tap(*tapped, &log);
  tap.set_sample(7);
  // One two-operator voice on channel 0, keyed on.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> note = {
      {0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77}, {0x23, 0x01},
      {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77}, {0xA0, 0x98}, {0xB0, 0x31}};
  for (const auto& [reg, value] : note) {
    alone->write(reg, value);
    tap.write(reg, value);
  }
  std::vector<float> heard_alone(2048), heard_tapped(2048);
  alone->render(heard_alone);
  tap.render(heard_tapped);
  EXPECT_EQ(heard_tapped, heard_alone);
  EXPECT_TRUE(std::any_of(heard_tapped.begin(), heard_tapped.end(), [](float s) { return s != 0.0f; }));
  ASSERT_EQ(log.writes.size(), note.size());
  EXPECT_EQ(log.writes.back(), (OplWrite{7, 0xB0, 0x31}));

  alone->reset();
  tap.reset();
  alone->render(heard_alone);
  tap.render(heard_tapped);
  EXPECT_EQ(heard_tapped, heard_alone);
  EXPECT_EQ(log.writes.size(), note.size()) << "a reset is no register write";
}

// The sample at which the timer's n-th tick after play falls.
std::int64_t sample_of_tick(std::int64_t play_sample, std::uint16_t divisor, int n) {
  return machine::sample_at_tick(machine::tick_of_sample(play_sample) + n * static_cast<machine::Ticks>(divisor));
}

TEST(FmDriverRegisterLog, KeyOnsAndOffsAreLoggedAtTheSampleOfTheirTick) {
  DriverRig rig;
  constexpr std::uint16_t kDivisor = 12429;  // 96 ticks a second
  const std::int64_t play_sample = rig.pc().timeline().samples_rendered();
  rig.play(MusicBytes().on(0, 0, 60).on(3, 1, 64).off(5, 0, 60).off(7, 1, 64).end(1), kDivisor);
  rig.pc().let_time_pass(20 * kDivisor);
  const auto notes = chip_notes(rig.opl_writes());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].on, play_sample) << "events without delay at the head play at once";
  EXPECT_EQ(notes[0].off, sample_of_tick(play_sample, kDivisor, 8));
  EXPECT_EQ(notes[1].on, sample_of_tick(play_sample, kDivisor, 3));
  EXPECT_EQ(notes[1].off, sample_of_tick(play_sample, kDivisor, 15));
  EXPECT_NE(notes[0].voice, notes[1].voice);
  EXPECT_TRUE(std::is_sorted(rig.opl_writes().begin(), rig.opl_writes().end(),
                             [](const OplWrite& a, const OplWrite& b) { return a.sample < b.sample; }));
}

TEST(FmDriverRegisterLog, SamplesFollowMachineTimeWhetherHeardOrNot) {
  // With nobody listening the chip renders nothing, yet the log's samples
  // are those of machine time, the same as when the sound is heard.
  std::vector<std::int64_t> key_ons[2];
  for (bool heard : {false, true}) {
    DriverRig rig;
    fm_testing::CaptureSink sink;
    if (heard) rig.pc().timeline().set_sink(&sink);
    rig.pc().let_time_pass(machine::milliseconds(37));
    rig.play(MusicBytes().on(2, 0, 60).on(9, 0, 62).end(1), 9943);
    rig.pc().let_time_pass(machine::milliseconds(200));
    rig.pc().timeline().set_sink(nullptr);
    for (const auto& n : chip_notes(rig.opl_writes())) key_ons[heard].push_back(n.on);
  }
  ASSERT_EQ(key_ons[0].size(), 2u);
  EXPECT_EQ(key_ons[0], key_ons[1]);
}

TEST(FmDriverRegisterLog, ProgramChangeLoadsTheInstrumentBeforeTheKeyOn) {
  DriverRig rig;
  rig.play(MusicBytes().program(0, 2, 1).on(4, 2, 69).end(1), 12429,
           {fm_testing::sine_instrument(), fm_testing::marked_instrument()});
  rig.pc().let_time_pass(10 * 12429);
  const auto& writes = rig.opl_writes();
  const auto key_on = std::find_if(writes.begin(), writes.end(),
                                   [](const OplWrite& w) { return w.reg == 0xB0 && (w.value & 0x20) != 0; });
  ASSERT_NE(key_on, writes.end());
  // Voice 0's operators 0 and 3 get the record's bytes, at the key-on's sample.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> want = {
      {0x20, 0x11}, {0x23, 0x12}, {0x40, 0x13}, {0x43, 0x14}, {0x60, 0x15}, {0x63, 0x16},
      {0x80, 0x17}, {0x83, 0x18}, {0xE0, 0x01}, {0xE3, 0x02}, {0xC0, 0x0E}};
  for (auto [reg, value] : want) {
    const auto w = std::find_if(std::make_reverse_iterator(key_on), writes.rend(),
                                [reg = reg](const OplWrite& x) { return x.reg == reg; });
    ASSERT_NE(w, writes.rend()) << std::hex << int{reg};
    EXPECT_EQ(w->value, value) << std::hex << int{reg};
    EXPECT_EQ(w->sample, key_on->sample) << std::hex << int{reg};
  }
}

TEST(FmDriverRegisterLog, StopKeysEverythingOffAtTheSampleOfTheCall) {
  DriverRig rig;
  rig.play(MusicBytes().on(0, 0, 60).on(0, 1, 64).on(0, 2, 67).end(1000), 12429);
  rig.pc().let_time_pass(machine::milliseconds(100));
  const std::int64_t stop_sample = rig.pc().timeline().samples_rendered();
  rig.call(7);
  const auto notes = chip_notes(rig.opl_writes());
  ASSERT_EQ(notes.size(), 3u);
  for (const auto& n : notes) EXPECT_EQ(n.off, stop_sample) << n.voice;
}

}  // namespace
