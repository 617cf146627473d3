// The show's limit of 65,532 bytes: bends thinned first, then the song is
// refused, or cut at a bar line with its notes released.
#include <gtest/gtest.h>

#include <cmath>

#include "convert/midi/midi_fixtures.h"
#include "program/music/song_capacity.h"
#include "support/dense_song.h"

using convert::midi::ConvertOptions;
using convert_testing::convert_song;
using convert_testing::song_ticks;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

// Some 110 KB of CMF: 4/4 at 120 a minute (a bar is 2 s), sixteenth notes
// of changing loudness and a held chord in every bar.
constexpr int kBars = 1000;

std::vector<std::uint8_t> long_song() {
  MidiTrack t;
  t.time_signature(0, 4, 2);
  for (int bar = 0; bar < kBars; ++bar) {
    t.note_on(0, 1, 48 + bar % 12).note_on(0, 1, 55 + bar % 12);
    for (int s = 0; s < 16; ++s) {
      t.note_on(0, 0, 60 + (bar + s * 5) % 24, 40 + (s * 37 + bar) % 87);
      t.note_off(24, 0, 60 + (bar + s * 5) % 24);
    }
    t.note_off(0, 1, 48 + bar % 12).note_off(0, 1, 55 + bar % 12);
  }
  t.end();
  return midi_file({t});
}

TEST(MidiSize, ASongTooLargeIsRefusedWithWhatToDo) {
  const auto c = convert_song(long_song());
  ASSERT_FALSE(c.result.ok());
  EXPECT_EQ(c.result.error.rfind("too large", 0), 0u) << c.result.error;
  EXPECT_NE(c.result.error.find("65532"), std::string::npos);
  EXPECT_NE(c.result.error.find("--fit"), std::string::npos);
}

TEST(MidiSize, MaxSecondsCutsAtTheLastBarLineBeforeItWithNotesReleased) {
  ConvertOptions options;
  options.max_seconds = 29.0;  // bar lines every 2 s: the cut comes at 28 s, after bar 14
  const auto c = convert_song(long_song(), options);
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  const auto cut = static_cast<std::uint32_t>(std::lround(song_ticks(28.0)));
  EXPECT_EQ(c.cmf.end_tick, cut);
  for (const auto& n : c.cmf.notes()) {
    EXPECT_LT(n.on, cut);
    EXPECT_LE(n.off, cut);
  }
  // The chord still held at the cut is released there, before the end.
  const auto notes = c.cmf.notes();
  const auto bar_long = [&](const auto& n) { return n.off == cut && cut - n.on > song_ticks(1.0); };
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), bar_long), 2);
  EXPECT_EQ(c.report().cut_bar, 14u);
  EXPECT_DOUBLE_EQ(*c.report().cut_seconds, 28.0);
  EXPECT_NEAR(c.report().seconds, 28.0, 0.002);
  EXPECT_EQ(c.report().notes_after_cut, static_cast<std::uint32_t>((kBars - 14) * 18));
  EXPECT_LE(c.result.song->cmf.size(), kSongCapacity);
}

TEST(MidiSize, FitCutsAtTheBarLineOfTheLongestSongThatFits) {
  ConvertOptions options;
  options.fit = true;
  const auto c = convert_song(long_song(), options);
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  EXPECT_LE(c.result.song->cmf.size(), kSongCapacity);
  ASSERT_TRUE(c.report().cut_bar.has_value());
  const std::uint32_t bar = *c.report().cut_bar;
  EXPECT_GT(bar, 100u);
  EXPECT_LT(bar, static_cast<std::uint32_t>(kBars));
  // One bar more would not fit.
  ConvertOptions longer;
  longer.max_seconds = 2.0 * (bar + 1);
  const auto over = convert_song(long_song(), longer);
  EXPECT_FALSE(over.result.ok());
  ConvertOptions same;
  same.max_seconds = 2.0 * bar;
  EXPECT_TRUE(convert_song(long_song(), same).result.ok());
}

TEST(MidiSize, BendsAreThinnedBeforeASongIsRefused) {
  // A bend every millisecond on a sounding note, each 3 cents on: at the
  // ear's limit (5 cents or 10 ms) too many for the show, fewer fit.
  MidiTrack t;
  t.tempo(0, 96'000).note_on(0, 0, 60);  // a tick is a millisecond
  int value = 8192;
  for (int i = 0; i < 60'000; ++i) {
    value += (i / 200) % 2 == 0 ? 123 : -123;
    t.bend(1, 0, value);
  }
  t.note_off(1, 0, 60).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  EXPECT_TRUE(c.report().thinned_to_fit);
  EXPECT_FALSE(c.report().cut_bar.has_value());
  EXPECT_LE(c.result.song->cmf.size(), kSongCapacity);
  EXPECT_LT(c.report().kinds.at("bend").kept, c.report().kinds.at("bend").in);
}

TEST(MidiSize, AMaximumShorterThanTheFirstBarIsRefused) {
  ConvertOptions options;
  options.max_seconds = 1.5;
  const auto c = convert_song(long_song(), options);
  ASSERT_FALSE(c.result.ok());
  EXPECT_NE(c.result.error.find("first bar"), std::string::npos) << c.result.error;
}

}  // namespace

namespace {

TEST(MidiSize, BarLinesFollowTheTimeSignatures) {
  // Four bars of 3/4 (1.5 s each at 120 a minute), then 4/4 (2 s): bar
  // lines at 0, 1.5, 3, 4.5, 6, 8, 10 ...
  MidiTrack t;
  t.time_signature(0, 3, 2);
  for (int beat = 0; beat < 40; ++beat) {
    if (beat == 12) t.time_signature(0, 4, 2);
    t.note_on(0, 0, 60 + beat % 5).note_off(96, 0, 60 + beat % 5);
  }
  t.end();
  for (const auto& [limit, bar, seconds] :
       {std::tuple{9.5, 5u, 8.0}, std::tuple{4.4, 2u, 3.0}, std::tuple{6.0, 4u, 6.0}}) {
    ConvertOptions options;
    options.max_seconds = limit;
    const auto c = convert_song(midi_file({t}), options);
    ASSERT_TRUE(c.result.ok()) << c.result.error;
    EXPECT_EQ(c.report().cut_bar, bar) << limit;
    EXPECT_DOUBLE_EQ(*c.report().cut_seconds, seconds) << limit;
  }
}

TEST(MidiSize, ASongLongerThanADayIsRefused) {
  MidiTrack t;
  t.tempo(0, 0xFFFFFF).note_on(0, 0, 60).note_off(6000, 0, 60).end();  // 16.8 s a tick
  const auto c = convert_song(midi_file({t}, 1));
  ASSERT_FALSE(c.result.ok());
  EXPECT_EQ(c.result.error.rfind("too long", 0), 0u) << c.result.error;
}

}  // namespace

namespace {

TEST(MidiSize, FrequentDrumsAndLoudnessesTakeChannelsOfTheirOwn) {
  // A bar is 1.6 s: 60 bars, 96 s.
  const auto c = convert_song(testing_support::dense_song(60));
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  const std::uint32_t kept = c.report().kinds.at("note").kept;
  EXPECT_EQ(kept, c.report().kinds.at("note").in - c.report().notes_dropped_for_voices);
  const double per_note = static_cast<double>(c.result.song->cmf.size()) / kept;
  // Two events a note, each a one-byte delta and two data bytes, under
  // running status but where the parts take turns, a chord's three notes
  // released by one all-notes-off: 6.8 here (7.3 with a note-off each).
  EXPECT_LE(per_note, 6.85) << c.result.song->cmf.size() << " bytes, " << kept << " notes";
  // The hi-hat's four loudnesses, the kick, the snare and the lead's
  // loudnesses that come most often each keep a channel: program changes
  // are few against the notes.
  EXPECT_LT(c.cmf.of_kind(0xC).size(), kept / 20);
  EXPECT_FALSE(c.cmf.unpaired().has_value());
  EXPECT_EQ(c.cmf.struck_with_every_voice_held, 0);
}

}  // namespace

namespace {

// A long file is tried in parts, so that no stage of the conversion holds
// all of it: the song it gives is the one the whole file would give.
TEST(MidiSize, ALongFileIsCutWhereItsFirstPartWouldBe) {
  ConvertOptions fit;
  fit.fit = true;
  const auto whole = convert_song(testing_support::dense_song(300), fit);   // some 29,000 events
  const auto parts = convert_song(testing_support::dense_song(1500), fit);  // some 144,000
  ASSERT_TRUE(whole.result.ok()) << whole.result.error;
  ASSERT_TRUE(parts.result.ok()) << parts.result.error;
  EXPECT_EQ(parts.report().cut_bar, whole.report().cut_bar);
  EXPECT_EQ(parts.result.song->cmf, whole.result.song->cmf);
  EXPECT_EQ(parts.report().notes_after_cut, whole.report().notes_after_cut + 1200u * 48u);

  const auto refused = convert_song(testing_support::dense_song(1500));
  ASSERT_FALSE(refused.result.ok());
  EXPECT_EQ(refused.result.error.rfind("too large: its first ", 0), 0u) << refused.result.error;
  EXPECT_NE(refused.result.error.find("65532; --max-seconds or --fit cuts it"), std::string::npos)
      << refused.result.error;
}

}  // namespace
