// A song's notes against the key-ons of a register log: lost notes, notes
// held too long, key-ons off their tick, and notes cut for want of a voice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "format/cmf/cmf_writer.h"

namespace {

using convert::cmf::ChipCheck;
using convert::cmf::ChipNote;
using register_log::OplWrite;

// At 96 ticks a second the timer's divisor is 12,429: 517.87 samples a tick.
constexpr double kSamplesATick = 12429.0 * 49716.0 / 1193180.0;
constexpr std::int64_t kStart = 1000;

std::int64_t at_tick(double tick) { return kStart + static_cast<std::int64_t>(tick * kSamplesATick + 0.5); }

cmf::Song song_of(const cmf::MusicBuilder& m) {
  cmf::Song s;
  s.ticks_per_second = 96;
  s.music = m.bytes();
  std::string error;
  auto song = cmf::read_song(cmf::encode(s), error);
  EXPECT_TRUE(song) << error;
  return song ? *song : cmf::Song{};
}

ChipCheck check(const cmf::Song& song, const std::vector<ChipNote>& chip) {
  return convert::cmf::check_chip(song, convert::cmf::notes_of(song.parsed), chip);
}

ChipNote keyed(int voice, double on_tick, double off_tick) { return {voice, at_tick(on_tick), at_tick(off_tick)}; }

TEST(ChipCheck, AKeyStruckAgainMustSoundUntilItsLastOff) {
  // on k, then on k again and the first note's off in one tick, then the
  // second off.
  const auto song = song_of(
      cmf::MusicBuilder().note_on(0, 0, 60, 100).note_on(10, 0, 60, 100).note_off(0, 0, 60).note_off(10, 0, 60).end(0));
  const ChipCheck faithful = check(song, {keyed(0, 0, 10), keyed(0, 10, 20)});
  EXPECT_TRUE(faithful.faithful());
  EXPECT_EQ(faithful.on_time, 2u);

  // The first off silenced the struck-again note: both let go early.
  const ChipCheck lost = check(song, {keyed(0, 0, 10), keyed(0, 10, 10)});
  EXPECT_FALSE(lost.faithful());
  EXPECT_EQ(lost.let_go_early, 2u);
  EXPECT_EQ(lost.first_fault, 0u);
}

TEST(ChipCheck, TimingAndCounts) {
  const auto song = song_of(
      cmf::MusicBuilder().note_on(4, 0, 60, 100).note_on(2, 1, 64, 100).note_off(3, 0, 60).note_off(3, 1, 64).end(0));
  EXPECT_TRUE(check(song, {keyed(0, 4, 9), keyed(1, 6, 12)}).faithful()) << "the first key-on sets the origin";
  const ChipCheck late_start = check(song, {keyed(0, 4, 9), keyed(1, 6.5, 12)});
  EXPECT_EQ(late_start.on_time, 1u);
  EXPECT_EQ(late_start.first_fault, 1u);
  const ChipCheck long_held = check(song, {keyed(0, 4, 11), keyed(1, 6, 12)});
  EXPECT_EQ(long_held.held_too_long, 1u);
  const ChipCheck missing = check(song, {keyed(0, 4, 9)});
  EXPECT_EQ(missing.key_ons, 1u);
  EXPECT_EQ(missing.note_ons, 2u);
  EXPECT_FALSE(missing.faithful());
}

TEST(ChipCheck, ANoteCutByOneThatFoundNoVoiceFreeIsNoFault) {
  // Ten keys at once: the tenth takes the first one's voice.
  cmf::MusicBuilder m;
  for (int k = 0; k < 10; ++k) m.note_on(k == 0 ? 0 : 1, 0, 50 + k, 100);
  for (int k = 0; k < 10; ++k) m.note_off(k == 0 ? 5 : 0, 0, 50 + k);
  const auto song = song_of(m.end(0));
  std::vector<ChipNote> chip;
  for (int k = 0; k < 9; ++k) chip.push_back(keyed(k, k, 14));
  chip[0].off = at_tick(9);
  chip.push_back(keyed(0, 9, 14));
  const ChipCheck c = check(song, chip);
  EXPECT_EQ(c.cut_for_a_new_note, 1u);
  EXPECT_TRUE(c.faithful());
}

TEST(ChipCheck, NotesReadBackFromRegisterWrites) {
  const std::vector<OplWrite> writes = {
      {10, 0xA3, 0x44}, {10, 0xB3, 0x32},  // voice 3: block 4, F-number 244h, key on
      {20, 0xB3, 0x12},                    // key off
      {30, 0xBD, 0x20}, {30, 0xBD, 0x31},  // rhythm on; bass drum and hi-hat keyed
      {40, 0xBD, 0x21},                    // bass drum let go
      {50, 0xBD, 0x00},                    // rhythm off: the hi-hat ends too
  };
  const auto notes = convert::cmf::chip_notes(writes);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].voice, 3);
  EXPECT_EQ(notes[0].on, 10);
  EXPECT_EQ(notes[0].off, 20);
  EXPECT_EQ(notes[0].f_number, 0x244);
  EXPECT_EQ(notes[0].block, 4);
  EXPECT_EQ(notes[1].voice, ChipNote::kFirstDrum);
  EXPECT_EQ(notes[1].off, 40);
  EXPECT_EQ(notes[2].voice, ChipNote::kFirstDrum + 4);
  EXPECT_EQ(notes[2].off, 50);
}

}  // namespace
