// The notes of a song: each note-on until the note-off that ends it, the
// oldest of its key first, and how many keys the music holds at once.
#include "convert/cmf/cmf_notes.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/cmf/cmf_writer.h"

namespace {

using convert::cmf::NoteEnd;
using convert::cmf::NoteList;

NoteList notes_of(const cmf::MusicBuilder& m) {
  std::string error;
  const auto music = cmf::read_music(m.bytes(), 0, error);
  EXPECT_TRUE(music) << error;
  return music ? convert::cmf::notes_of(*music) : NoteList{};
}

TEST(CmfNotes, AnOffEndsTheOldestNoteOfItsKey) {
  // on k, on k, off k in one tick; the second off later; 9n with velocity 0
  // and 8n alike.
  const NoteList list = notes_of(
      cmf::MusicBuilder().note_on(0, 2, 60, 100).note_on(10, 2, 60, 90).note_on(0, 2, 60, 0).note_off(5, 2, 60).end(3));
  ASSERT_EQ(list.notes.size(), 2u);
  EXPECT_EQ(list.notes[0].off_tick, 10u);
  EXPECT_EQ(list.notes[1].off_tick, 15u);
  EXPECT_FALSE(list.notes[0].struck_while_held);
  EXPECT_TRUE(list.notes[1].struck_while_held);
  EXPECT_EQ(list.notes[1].velocity, 90);
  EXPECT_EQ(list.notes[0].key_free_tick, 15u) << "the key is free only after the last off";
  EXPECT_EQ(list.notes[1].key_free_tick, 15u);
  EXPECT_EQ(list.longest_polyphony, 1) << "one key held twice takes one voice";
}

TEST(CmfNotes, HowNotesEnd) {
  const NoteList list = notes_of(cmf::MusicBuilder()
                                     .note_on(0, 0, 60, 100)
                                     .note_on(0, 1, 62, 100)
                                     .note_on(0, 1, 64, 100)
                                     .note_off(4, 0, 60)
                                     .note_off(0, 0, 61)  // no such note
                                     .controller(2, 1, 0x7B, 0)
                                     .note_on(1, 3, 67, 100)
                                     .end(9));
  ASSERT_EQ(list.notes.size(), 4u);
  EXPECT_EQ(list.notes[0].end, NoteEnd::note_off);
  EXPECT_EQ(list.notes[1].end, NoteEnd::all_off);
  EXPECT_EQ(list.notes[1].off_tick, 6u);
  EXPECT_EQ(list.notes[2].end, NoteEnd::all_off);
  EXPECT_EQ(list.notes[3].end, NoteEnd::music_end);
  EXPECT_EQ(list.notes[3].off_tick, 16u);
  EXPECT_EQ(list.offs_without_a_note, 1);
}

TEST(CmfNotes, DrumsAreTheRhythmChannelsInRhythmMode) {
  const NoteList list = notes_of(cmf::MusicBuilder()
                                     .note_on(0, 11, 36, 100)  // before rhythm mode: melodic
                                     .rhythm(1, true)
                                     .note_on(0, 11, 36, 100)
                                     .note_on(0, 10, 50, 100)
                                     .rhythm(1, false)
                                     .note_on(0, 15, 42, 100)
                                     .end(1));
  ASSERT_EQ(list.notes.size(), 4u);
  EXPECT_FALSE(list.notes[0].drum);
  EXPECT_TRUE(list.notes[1].drum);
  EXPECT_FALSE(list.notes[2].drum);
  EXPECT_FALSE(list.notes[3].drum);
}

TEST(CmfNotes, PolyphonyCountsMelodicKeysAgainstTheVoices) {
  struct Case {
    bool rhythm;
    int keys;       // melodic keys struck together on channel 0, after a note on channel 12
    int polyphony;  // channel 12's note is a drum in rhythm mode, else melodic
    int over;       // note-ons that find every voice held (nine, or six in rhythm mode)
  };
  for (const Case c : {Case{false, 8, 9, 0}, Case{false, 10, 11, 2}, Case{true, 6, 6, 0}, Case{true, 8, 8, 2}}) {
    cmf::MusicBuilder m;
    if (c.rhythm) m.rhythm(0, true);
    m.note_on(0, 12, 36, 100);
    for (int k = 0; k < c.keys; ++k) m.note_on(k == 0 ? 3 : 0, 0, 60 + k, 100);
    for (int k = 0; k < c.keys; ++k) m.note_off(1, 0, 60 + k);
    const NoteList list = notes_of(m.end(0));
    EXPECT_EQ(list.longest_polyphony, c.polyphony) << c.keys;
    EXPECT_EQ(list.longest_polyphony_tick, 3u) << c.keys;
    EXPECT_EQ(list.struck_with_every_voice_held, c.over) << c.keys;
  }
}

TEST(CmfNotes, ANoteThatTookAVoiceLeavesTheNextOneAFreeVoice) {
  // Nine notes hold every voice; a tenth takes the oldest's (channel 0, key
  // 60). When another note ends, the next note-on finds that voice free,
  // although the cut note's key is still held until its own note-off; a
  // key struck again while it sounds becomes the newest, and is not the
  // one the next full chip takes.
  cmf::MusicBuilder m;
  for (int k = 0; k < 9; ++k) m.note_on(0, 0, 60 + k, 100);
  m.note_on(10, 1, 80, 100);  // takes key 60's voice
  m.note_off(10, 0, 61);      // a voice free
  m.note_on(10, 1, 81, 100);  // finds it: nothing cut
  m.note_on(10, 0, 62, 100);  // struck again: 62 the newest
  m.note_on(10, 1, 82, 100);  // takes the oldest, 63
  m.note_off(10, 0, 60);      // the cut note's own off
  m.note_on(10, 1, 83, 100);  // every voice is held still: takes 64
  const NoteList list = notes_of(m.end(10));
  EXPECT_EQ(list.struck_with_every_voice_held, 3);
  std::vector<int> took;
  for (const auto& n : list.notes)
    if (n.found_every_voice_held) took.push_back(n.key);
  EXPECT_EQ(took, (std::vector<int>{80, 82, 83}));
}

}  // namespace
