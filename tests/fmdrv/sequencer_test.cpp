#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>

#include "fmdrv/music_bytes.h"
#include "machine/fmdrv/cmf_sequencer.h"
#include "machine/fmdrv/opl_pitch.h"

using fm_testing::MusicBytes;
using machine::FarAddress;
using machine::fmdrv::CmfSequencer;
using machine::fmdrv::OplVoices;

namespace {

class LastRegisters : public machine::fmdrv::OplRegisters {
 public:
  void write(std::uint8_t reg, std::uint8_t value) override { last[reg] = value; }
  std::map<std::uint8_t, std::uint8_t> last;
};

// A sequencer over real machine memory with its registers logged.
struct SequencerRig {
  static constexpr std::uint16_t kSegment = 0x3000;
  std::unique_ptr<machine::Memory> memory = std::make_unique<machine::Memory>();
  LastRegisters chip;
  OplVoices voices{chip};
  std::vector<std::uint8_t> statuses;
  CmfSequencer sequencer{*memory, voices, [this](std::uint8_t v) { statuses.push_back(v); }};

  void put(std::uint16_t offset, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      memory->write8({kSegment, static_cast<std::uint16_t>(offset + i)}, bytes[i]);
  }
  void start(const MusicBytes& m, std::vector<fm_testing::InstrumentRecord> instruments = {}) {
    voices.reset();
    for (std::size_t i = 0; i < instruments.size(); ++i) {
      put(static_cast<std::uint16_t>(16 * i), std::vector<std::uint8_t>(instruments[i].begin(), instruments[i].end()));
    }
    sequencer.set_instruments({kSegment, 0}, static_cast<std::uint16_t>(instruments.size()));
    put(0x1000, m.bytes());
    sequencer.start({kSegment, 0x1000});
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) sequencer.tick();
  }
  double frequency(int v) {
    machine::fmdrv::OplPitch p;
    p.f_number = static_cast<std::uint16_t>(chip.last[static_cast<std::uint8_t>(0xA0 + v)] |
                                            ((chip.last[static_cast<std::uint8_t>(0xB0 + v)] & 3) << 8));
    p.block = static_cast<std::uint8_t>((chip.last[static_cast<std::uint8_t>(0xB0 + v)] >> 2) & 7);
    return machine::fmdrv::opl_frequency(p);
  }
};

fm_testing::InstrumentRecord with_level(std::uint8_t level) {
  auto r = fm_testing::sine_instrument();
  r[3] = level;
  return r;
}

TEST(CmfSequencer, ProgramChangePicksTheInstrumentRecord) {
  SequencerRig rig;
  rig.start(MusicBytes().program(0, 0, 2).on(0, 0, 60).end(10), {with_level(1), with_level(2), with_level(3)});
  EXPECT_EQ(rig.chip.last[0x43], 3);
}

TEST(CmfSequencer, ProgramPastTheTableIsIgnored) {
  SequencerRig rig;
  rig.start(MusicBytes().program(0, 0, 1).program(0, 0, 9).on(0, 0, 60).end(10), {with_level(1), with_level(2)});
  EXPECT_EQ(rig.chip.last[0x43], 2);
}

TEST(CmfSequencer, RunningStatusRepeatsTheLastChannelMessage) {
  SequencerRig rig;
  rig.start(MusicBytes().on(0, 0, 60).raw({0x00, 0x40, 0x64, 0x00, 0x43, 0x64}).end(10));
  int sounding = 0;
  for (int v = 0; v < 9; ++v) sounding += rig.voices.voice(v).on ? 1 : 0;
  EXPECT_EQ(sounding, 3);
}

TEST(CmfSequencer, VelocityZeroIsANoteOff) {
  SequencerRig rig;
  rig.start(MusicBytes().on(0, 0, 60).on(2, 0, 60, 0).end(10));
  EXPECT_TRUE(rig.voices.voice(0).on);
  rig.ticks(2);
  EXPECT_FALSE(rig.voices.voice(0).on);
}

struct PitchCase {
  const char* name;
  MusicBytes music;
  double semitones;  // from note 69
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class CmfPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(CmfPitch, ChannelPitchControls) {
  SequencerRig rig;
  rig.start(GetParam().music);
  const double want = 440.0 * std::exp2(GetParam().semitones / 12.0);
  EXPECT_NEAR(rig.frequency(0) / want, 1.0, 0.003) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CmfPitch,
    ::testing::Values(
        PitchCase{"plain", MusicBytes().on(0, 0, 69).end(9), 0},
        PitchCase{"transpose_up_half", MusicBytes().control(0, 0, 0x68, 64).on(0, 0, 69).end(9), 0.5},
        PitchCase{"transpose_down", MusicBytes().control(0, 0, 0x69, 127).on(0, 0, 69).end(9), -127.0 / 128},
        PitchCase{"transpose_retunes_a_held_note", MusicBytes().on(0, 0, 69).control(0, 0, 0x68, 64).end(9), 0.5},
        PitchCase{"bend_up_fully", MusicBytes().on(0, 0, 69).bend(0, 0, 0x3FFF).end(9), 2.0 * 8191 / 8192},
        PitchCase{"bend_down_fully", MusicBytes().on(0, 0, 69).bend(0, 0, 0).end(9), -2.0},
        PitchCase{"other_channels_transpose", MusicBytes().control(0, 1, 0x68, 64).on(0, 0, 69).end(9), 0}));

TEST(CmfSequencer, RhythmControllerTurnsDrumsOn) {
  SequencerRig rig;
  rig.start(MusicBytes().control(0, 0, 0x67, 1).on(0, 11, 36).end(10));
  EXPECT_EQ(rig.chip.last[0xBD], 0x30);
  rig.start(MusicBytes().control(0, 0, 0x67, 1).control(0, 0, 0x67, 0).on(0, 11, 36).end(10));
  EXPECT_EQ(rig.chip.last[0xBD], 0x00);
}

TEST(CmfSequencer, MarkerAndEndReachTheStatus) {
  SequencerRig rig;
  rig.start(MusicBytes().control(1, 3, 0x66, 42).end(1));
  EXPECT_TRUE(rig.statuses.empty());
  rig.ticks(1);
  EXPECT_EQ(rig.statuses, std::vector<std::uint8_t>{42});
  rig.ticks(1);
  EXPECT_EQ(rig.statuses, (std::vector<std::uint8_t>{42, 0}));
  EXPECT_FALSE(rig.sequencer.playing());
}

TEST(CmfSequencer, OtherMetaEventsAndSysexAreSkipped) {
  SequencerRig rig;
  rig.start(MusicBytes()
                .raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
                .raw({0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7})
                .on(0, 0, 60)
                .end(10));
  EXPECT_TRUE(rig.sequencer.playing());
  EXPECT_TRUE(rig.voices.voice(0).on);
}

TEST(CmfSequencer, MutedChannelPlaysNoNewNotes) {
  SequencerRig rig;
  rig.sequencer.set_channel_table({0x4000, 0x10});
  rig.memory->write8({0x4000, 0x10 + 2}, 1);
  rig.start(MusicBytes().on(0, 2, 60).on(0, 3, 62).end(10));
  int sounding = 0;
  for (int v = 0; v < 9; ++v) sounding += rig.voices.voice(v).on ? 1 : 0;
  EXPECT_EQ(sounding, 1);
  EXPECT_EQ(rig.voices.voice(0).channel, 3);
}

}  // namespace
