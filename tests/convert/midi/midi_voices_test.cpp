// The chip's voices: nine (six beside the rhythm drums); where a song needs
// more at once, the melody, the bass and the newest notes keep theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "convert/midi/midi_fixtures.h"
#include "machine/fmdrv/cmf_sequencer.h"
#include "machine/fmdrv/opl_voices.h"
#include "machine/pc/memory.h"

using convert::midi::ConvertOptions;
using convert::midi::DrumMode;
using convert_testing::convert_song;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

std::vector<int> keys_of(const std::vector<testing_support::CmfFile::Note>& notes) {
  std::vector<int> keys;
  for (const auto& n : notes) keys.push_back(n.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Counts the key-ons that reach the chip: a voice's key-on bit rising, or a
// rhythm drum's bit in BDh.
class KeyOnCounter : public machine::fmdrv::OplRegisters {
 public:
  void write(std::uint8_t reg, std::uint8_t value) override {
    if (reg >= 0xB0 && reg <= 0xB8) {
      const bool on = (value & 0x20) != 0;
      if (on && !on_[reg - 0xB0]) ++key_ons;
      on_[reg - 0xB0] = on;
    } else if (reg == 0xBD) {
      for (int bit = 0; bit < 5; ++bit) {
        if ((value & (1 << bit)) != 0 && (drums_ & (1 << bit)) == 0) ++key_ons;
      }
      drums_ = value & 0x1F;
    }
  }
  int key_ons = 0;

 private:
  std::array<bool, 9> on_{};
  int drums_ = 0;
};

// Plays a CMF song to its end through the driver's own sequencer and voices.
int key_ons_of(const std::vector<std::uint8_t>& cmf) {
  auto memory = std::make_unique<machine::Memory>();
  constexpr std::uint16_t kSegment = 0x2000;
  for (std::size_t i = 0; i < cmf.size(); ++i) memory->write8({kSegment, static_cast<std::uint16_t>(i)}, cmf[i]);
  KeyOnCounter chip;
  machine::fmdrv::OplVoices voices(chip);
  voices.reset();
  bool ended = false;
  machine::fmdrv::CmfSequencer sequencer(*memory, voices, [&](std::uint8_t v) { ended = v == 0; });
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(cmf[at] | cmf[at + 1] << 8); };
  sequencer.set_instruments({kSegment, u16(6)}, u16(36));
  sequencer.start({kSegment, u16(8)});
  for (int tick = 0; tick < 10'000'000 && !ended; ++tick) sequencer.tick();
  EXPECT_TRUE(ended);
  return chip.key_ons;
}

TEST(MidiVoices, AChordOfMoreNotesThanVoicesKeepsItsTopAndBottom) {
  MidiTrack t;
  const int keys[] = {40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95};
  for (int k : keys) t.note_on(0, 0, k);
  for (int k : keys) t.note_off(k == 40 ? 96 : 0, 0, k);
  t.end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto kept = keys_of(c.cmf.notes());
  ASSERT_EQ(kept.size(), 9u);
  EXPECT_EQ(kept.front(), 40);
  EXPECT_EQ(kept.back(), 95);
  EXPECT_EQ(c.report().notes_dropped_for_voices, 3u);
  EXPECT_EQ(c.report().notes_cut_short, 0u);
  EXPECT_EQ(c.report().kinds.at("note").kept, 9u);
  // What reaches the chip: every note kept keys on, none is stolen.
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 9);
}

TEST(MidiVoices, ALaterNoteTakesTheVoiceOfTheOldestInnerNote) {
  MidiTrack t;
  // Nine notes begun one after another, the inner ones from 45 up first.
  const int keys[] = {45, 50, 55, 60, 65, 70, 40, 90, 75};
  for (int k : keys) t.note_on(10, 1, k);
  t.note_on(10, 1, 80);  // the tenth
  for (int k : keys) t.note_off(k == 45 ? 96 : 0, 1, k);
  t.note_off(0, 1, 80).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 10u);
  const auto tenth = notes.back();
  EXPECT_EQ(tenth.key, 80);
  // 45, the oldest, is neither the highest (90) nor the lowest (40).
  const auto first = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.key == 45; });
  EXPECT_EQ(first->off, tenth.on);
  for (const auto& n : notes) {
    if (n.key != 45) {
      EXPECT_GT(n.off, tenth.on) << n.key;
    }
  }
  EXPECT_EQ(c.report().notes_cut_short, 1u);
  EXPECT_EQ(c.report().notes_dropped_for_voices, 0u);
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 10);
}

TEST(MidiVoices, ASpentDrumGivesUpItsVoiceFirst) {
  MidiTrack t;
  t.note_on(0, 9, 49);  // a cymbal left ringing
  for (int k = 0; k < 8; ++k) t.note_on(k == 0 ? 96 : 0, 0, 50 + 2 * k);
  t.note_on(10, 0, 70);  // a tenth note
  t.note_off(96, 9, 49);
  for (int k = 0; k < 8; ++k) t.note_off(0, 0, 50 + 2 * k);
  t.note_off(0, 0, 70).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  const auto cymbal = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.channel == 9; });
  ASSERT_NE(cymbal, notes.end());
  EXPECT_EQ(cymbal->off, notes.back().on);
  EXPECT_EQ(c.report().notes_cut_short, 1u);
}

TEST(MidiVoices, TwoNotesSentToOneKeyEachGetTheirNoteOff) {
  // Program 65 of the marked bank sounds an octave down: its 72 and the
  // next program's 60 are the same key to the driver.
  MidiTrack t;
  t.program(0, 0, 65).note_on(0, 0, 72).program(10, 0, 0).note_on(0, 0, 60).note_off(20, 0, 72).note_off(20, 0, 60);
  t.end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].key, 60);
  EXPECT_EQ(notes[0].off, notes[1].on);  // the older ends where the newer starts
  EXPECT_FALSE(c.cmf.unpaired().has_value());
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 2);
}

TEST(MidiVoices, RhythmModeLeavesSixVoicesBesideTheDrums) {
  MidiTrack t;
  for (int k = 0; k < 7; ++k) t.note_on(0, 0, 50 + 3 * k);
  t.note_on(0, 9, 36).note_on(0, 9, 38).note_on(0, 9, 42);
  t.note_off(96, 0, 50);
  for (int k = 1; k < 7; ++k) t.note_off(0, 0, 50 + 3 * k);
  t.note_off(0, 9, 36).note_off(0, 9, 38).note_off(0, 9, 42).end();
  ConvertOptions options;
  options.drums = DrumMode::rhythm;
  const auto c = convert_song(midi_file({t}), options);
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const auto& n) { return n.channel < 11; }), 6);
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const auto& n) { return n.channel >= 11; }), 3);
  EXPECT_EQ(c.report().notes_dropped_for_voices, 1u);
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 9);
}

TEST(MidiVoices, MelodicChannelsAboveTenMoveOutOfTheRhythmChannels) {
  MidiTrack t;
  for (int ch : {11, 12, 13, 14, 15}) t.program(0, ch, ch).note_on(0, ch, 60 + ch).note_off(24, ch, 60 + ch);
  t.end();
  ConvertOptions options;
  options.drums = DrumMode::rhythm;
  const auto c = convert_song(midi_file({t}), options);
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 5u);
  for (const auto& n : notes) {
    EXPECT_LT(n.channel, 11);
    EXPECT_EQ(c.cmf.instruments.at(static_cast<std::size_t>(n.instrument))[0], n.key - 60);  // its own program
  }
}

}  // namespace
