// The chip's voices: nine (six beside the rhythm drums); where a song needs
// more at once, the melody, the bass and the newest notes keep theirs.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/midi/driver_playback.h"
#include "convert/midi/midi_fixtures.h"
#include "machine/fmdrv/opl_chip.h"

using convert::midi::ConvertOptions;
using convert::midi::DrumMode;
using convert_testing::convert_song;
using convert_testing::key_ons_of;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

std::vector<int> keys_of(const std::vector<testing_support::CmfFile::Note>& notes) {
  std::vector<int> keys;
  for (const auto& n : notes) keys.push_back(n.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(MidiVoices, AChordOfMoreNotesThanVoicesKeepsItsTopAndBottom) {
  MidiTrack t;
  // Sounding an octave up (the bank's pitch): 40 to 95.
  const int keys[] = {28, 33, 38, 43, 48, 53, 58, 63, 68, 73, 78, 83};
  for (int k : keys) t.note_on(0, 0, k);
  for (int k : keys) t.note_off(k == 28 ? 96 : 0, 0, k);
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
  // Nine notes begun one after another, the inner ones from 45 up first
  // (as they sound, an octave above the keys sent).
  const int keys[] = {33, 38, 43, 48, 53, 58, 28, 78, 63};
  for (int k : keys) t.note_on(10, 1, k);
  t.note_on(10, 1, 68);  // the tenth
  for (int k : keys) t.note_off(k == 33 ? 96 : 0, 1, k);
  t.note_off(0, 1, 68).end();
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
  // The cymbal's fixed note in the marked bank, an octave up.
  const auto cymbal = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.key == 49 - 10 + 12; });
  ASSERT_NE(cymbal, notes.end());
  EXPECT_EQ(cymbal->off, notes.back().on);
  EXPECT_EQ(c.report().notes_cut_short, 1u);
}

TEST(MidiVoices, TwoNotesSentToOneKeyEachGetTheirNoteOff) {
  // Program 65 of the marked bank sounds an octave below the others: its 72
  // and the next program's 60 are the same key to the driver, 72.
  MidiTrack t;
  t.program(0, 0, 65).note_on(0, 0, 72).program(10, 0, 0).note_on(0, 0, 60).note_off(20, 0, 72).note_off(20, 0, 60);
  t.end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].key, 72);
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
    EXPECT_EQ(c.cmf.instruments.at(static_cast<std::size_t>(n.instrument)).bytes[0],
              n.key - 72);  // its own program, an octave up
  }
}

}  // namespace

namespace {

TEST(MidiVoices, ARecordOfTwoVoicesSoundsItsSecondWhereAVoiceIsFree) {
  auto bank = testing_support::marked_bank();
  auto& record = bank.melodic[4];
  record.flags |= convert::bank::BankInstrument::kTwoVoices;
  record.voices[1] = record.voices[0];
  record.voices[1].carrier.level = 30;
  record.voices[1].note_offset = 12;
  // Five notes at once: five first voices and the four second voices that
  // the nine voices leave room for; a sixth note later takes a second
  // voice's place, never a note's.
  MidiTrack t;
  t.program(0, 0, 4);
  for (int k = 0; k < 5; ++k) t.note_on(0, 0, 50 + 3 * k);
  t.note_on(48, 0, 70);
  for (int k = 0; k < 5; ++k) t.note_off(k == 0 ? 48 : 0, 0, 50 + 3 * k);
  t.note_off(0, 0, 70).end();
  const auto c = convert_song(midi_file({t}), {}, bank);
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  EXPECT_EQ(c.report().kinds.at("note").kept, 6u);
  EXPECT_EQ(c.report().second_voices, 4u);
  EXPECT_EQ(c.report().notes_cut_short, 0u);
  EXPECT_EQ(c.report().notes_dropped_for_voices, 0u);
  EXPECT_FALSE(c.cmf.unpaired().has_value());
  EXPECT_EQ(c.cmf.struck_with_every_voice_held, 0);
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 10);
}

}  // namespace

namespace {

TEST(MidiVoices, ANewNoteTakesTheVoiceOfTheQuietestInnerNote) {
  // Nine notes one after another, the fourth the quietest; the tenth takes
  // its voice, not the oldest inner note's (its keys sound an octave up).
  MidiTrack t;
  const int keys[] = {28, 33, 38, 43, 48, 53, 58, 63, 78};
  for (int i = 0; i < 9; ++i) t.note_on(10, 1, keys[i], i == 3 ? 40 : 110);
  t.note_on(10, 1, 68, 110);
  for (int k : keys) t.note_off(k == 28 ? 96 : 0, 1, k);
  t.note_off(0, 1, 68).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 10u);
  const auto quiet = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.key == 43 + 12; });
  EXPECT_EQ(quiet->off, notes.back().on);
  EXPECT_EQ(c.report().notes_cut_short, 1u);
}

}  // namespace
