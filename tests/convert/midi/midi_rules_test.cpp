// The conversion's rules, each on a small MIDI file built here and checked
// through the CMF that comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "convert/bank/cmf_record.h"
#include "convert/midi/midi_fixtures.h"
#include "convert/midi/voicing.h"

using convert::midi::ConvertOptions;
using convert::midi::DrumMode;
using convert_testing::convert_song;
using convert_testing::song_ticks;
using testing_support::marked_bank;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

// The expected ticks are rounded from the absolute time in seconds. At the 480 ticks a second the
// tempo test expects, 0.25 s is tick 120 and 1.5 s is tick 720.
std::uint32_t rounded_ticks(double seconds) { return static_cast<std::uint32_t>(std::lround(song_ticks(seconds))); }

// Keeps the order notes() gives, so tests that compare by index rely on the notes coming in order
// of their key-ons.
std::vector<std::uint32_t> onsets(const testing_support::CmfFile& cmf) {
  std::vector<std::uint32_t> out;
  for (const auto& n : cmf.notes()) out.push_back(n.on);
  return out;
}

TEST(MidiRules, EveryTempoChangeIsFollowed) {
  // A beat at 120 a minute (0.5 s), then 60 a minute (1 s a beat).
  MidiTrack t;
  t.tempo(0, 500'000).note_on(0, 0, 60).note_off(96, 0, 60);
  // The second tempo falls on the tick that ends the first note, so that note keeps its half
  // second and the next two last a second each.
  t.tempo(0, 1'000'000).note_on(0, 0, 62).note_off(96, 0, 62).note_on(0, 0, 64).note_off(96, 0, 64).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  // Ticks 0, 240 and 720. Had the second tempo been missed, the last note would begin at tick 480.
  EXPECT_EQ(onsets(c.cmf), (std::vector<std::uint32_t>{0, rounded_ticks(0.5), rounded_ticks(1.5)}));
  EXPECT_EQ(c.cmf.notes()[0].off, rounded_ticks(0.5));
  // The three beats add up to 0.5 + 1 + 1 s, so the song ends at tick 1200.
  EXPECT_EQ(c.cmf.end_tick, rounded_ticks(2.5));
  // The song's own length may be off by about one of its ticks (1/480 s is 0.0021 s), while the
  // MIDI file's length is computed without rounding to song ticks.
  EXPECT_NEAR(c.report().seconds, 2.5, 0.0025);
  EXPECT_DOUBLE_EQ(c.report().midi_seconds, 2.5);
  EXPECT_EQ(c.cmf.ticks_per_second, 480);
}

// Rounding each step of 34.28 ticks to 34 would lose 0.28 of a tick a note, which over 3000 notes
// is some 857 ticks, or 1.8 s.
TEST(MidiRules, AbsoluteTimesAreRoundedSoNothingDrifts) {
  // 7 ticks a quarter note at 120 a minute: every event 1/14 s after the
  // last, 34.28 song ticks; rounding deltas would drift by minutes' end.
  MidiTrack t;
  const int notes = 3000;
  // Note-on and note-off share a tick, so the file's notes have no length. Their key-ons must
  // still all come through, and just these are checked.
  for (int i = 0; i < notes; ++i) t.note_on(i == 0 ? 0 : 1, 0, 60 + i % 12).note_off(0, 0, 60 + i % 12);
  t.end(1);
  const auto c = convert_song(midi_file({t}, 7));
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  const auto on = onsets(c.cmf);
  ASSERT_EQ(on.size(), static_cast<std::size_t>(notes));
  for (int i = 0; i < notes; ++i) {
    // Half a tick is the most that rounding a time once can move it. The bound is the same for the
    // last note as for the first, so an error that builds up fails here.
    ASSERT_LE(std::abs(on[static_cast<std::size_t>(i)] - song_ticks(i / 14.0)), 0.5) << "note " << i;
  }
  EXPECT_NEAR(c.report().seconds, notes / 14.0, 0.5 / 480);
}

TEST(MidiRules, RunningStatusReadsAsTheFullMessages) {
  // Builds the same song twice, differing in whether repeated status bytes are written out, so the
  // two conversions can be compared whole.
  auto song = [](bool running) {
    MidiTrack t;
    t.running_status(running).program(0, 0, 5);
    // Ending the notes with a note-on of velocity 0 keeps the status byte the same through all
    // sixteen note messages, which gives running status a long stretch to cover.
    for (int i = 0; i < 8; ++i) t.note_on(i == 0 ? 0 : 24, 0, 60 + i, 90).note_on(24, 0, 60 + i, 0);
    // The change from notes to bends forces a new status byte, and the second bend then runs on
    // from the first.
    t.bend(0, 0, 9000).bend(10, 0, 9100).end();
    return midi_file({t});
  };
  const auto plain = convert_song(song(false));
  const auto running = convert_song(song(true));
  ASSERT_TRUE(running.result.ok()) << running.result.error;
  EXPECT_EQ(running.result.song->cmf, plain.result.song->cmf);
  EXPECT_EQ(running.cmf.notes().size(), 8u);
  // The song itself is written with running status: note-offs are note-ons
  // of velocity 0 on the same status.
  EXPECT_GT(running.cmf.running_status_bytes, 8u);
}

TEST(MidiRules, NoteOnOfVelocityZeroEndsTheNote) {
  MidiTrack t;
  // With no tempo set, MIDI's default of 120 a minute holds: 96 ticks are 0.5 s, so the events
  // fall at 0, 0.25, 0.5 and 0.75 s.
  t.note_on(0, 0, 60).note_on(48, 0, 60, 0).note_on(48, 0, 62).note_off(48, 0, 62).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].off, rounded_ticks(0.25));
  EXPECT_EQ(notes[1].on, rounded_ticks(0.5));
  EXPECT_EQ(notes[1].off, rounded_ticks(0.75));
}

TEST(MidiRules, TwoTracksAreMergedInTime) {
  MidiTrack tempo, a, b;
  // The tempo sits in a track without notes and must still govern the other two. Left at the
  // default 120 a minute, all their times would double.
  tempo.tempo(0, 250'000).end();  // 240 a minute: 96 ticks = 0.25 s
  // Notes at ticks 0 and 192 here and at 48 and 192 in the next track: the second pair begins
  // together at 0.5 s.
  a.program(0, 0, 10).note_on(0, 0, 60).note_off(96, 0, 60).note_on(96, 0, 64).note_off(96, 0, 64).end();
  b.program(0, 1, 20).note_on(48, 1, 48).note_off(96, 1, 48).note_on(48, 1, 50).note_off(48, 1, 50).end();
  const auto c = convert_song(midi_file({tempo, a, b}));
  ASSERT_TRUE(c.result.ok());
  // Each note with its track's program (the marked bank's records begin
  // with it), at its time.
  std::vector<std::pair<int, std::uint32_t>> got;
  for (const auto& n : c.cmf.notes())
    got.push_back({c.cmf.instruments.at(static_cast<std::size_t>(n.instrument)).bytes[0], n.on});
  const std::vector<std::pair<int, std::uint32_t>> want = {
      {10, 0}, {20, rounded_ticks(0.125)}, {20, rounded_ticks(0.5)}, {10, rounded_ticks(0.5)}};
  // Equal size and a search for each wanted pair, not a comparison in order, because the two notes
  // at 0.5 s may come out either way round.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& w : want) EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w.first << " " << w.second;
  // Two records, each on a channel of its own, set once.
  EXPECT_EQ(c.cmf.channels_in_use.size(), 2u);
  // A program change per record is enough. More than two would mean the notes are taking turns on
  // a channel and reloading its record.
  EXPECT_LE(c.cmf.of_kind(0xC).size(), 2u);
}

TEST(MidiRules, DrumsPlayTheBankPercussionOnTheirFixedNotes) {
  MidiTrack t;
  // Full volume and velocity add no attenuation, so the records below can be compared byte for
  // byte with the bank's.
  t.controller(0, 9, 7, 127).note_on(0, 9, 36, 127).note_off(24, 9, 36).note_on(0, 9, 42, 127).note_off(24, 9, 42);
  t.note_on(0, 9, 5, 127).note_off(24, 9, 5).end();  // no drum stands for key 5
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  const auto bank = marked_bank();
  for (std::size_t i = 0; i < 2; ++i) {
    const int key = i == 0 ? 36 : 42;
    // Key 36 comes out as 38 and key 42 as 44: a drum's pitch is taken from its record, and the
    // MIDI key merely chooses that record.
    EXPECT_EQ(notes[i].key, key - 10 + 12);  // the marked bank's fixed note, an octave up
    const auto record = convert::bank::cmf_record(bank.percussion_for_key(key)->voice(), 0).bytes;
    EXPECT_EQ(c.cmf.instruments.at(static_cast<std::size_t>(notes[i].instrument)).bytes, record);
  }
  // The note on key 5 leaves no note in the song but has to show up in the report.
  EXPECT_EQ(c.report().notes_unplayable, 1u);
}

TEST(MidiRules, ADrumKeyWithoutASoundBorrowsTheNearestOfItsKind) {
  auto bank = marked_bank();
  for (int key : {53, 55, 56}) {  // ride bell, splash cymbal, cowbell: empty records
    // The percussion records start at key 35, so key 53 is at index 18.
    auto& v = bank.percussion[static_cast<std::size_t>(key - 35)].voices[0];
    v = {};
    // The level is an attenuation: 63 is the quietest setting, and a zeroed record alone would
    // have both operators at their loudest.
    v.carrier.level = v.modulator.level = 63;
  }
  struct Case {
    int key, plays;  // whose sound
    bool borrowed;
  };
  // 55 takes the nearest cymbal with a sound; GS keys beyond 35-81 take the
  // General MIDI drum nearest theirs.
  const Case table[] = {{38, 38, false}, {55, 57, true}, {28, 39, true},
                        {82, 70, true},  {85, 75, true}, {86, 35, true}};
  for (const Case& k : table) {
    const auto sound = convert::midi::drum_sound(bank, k.key);
    ASSERT_TRUE(sound.has_value()) << k.key;
    EXPECT_EQ(sound->key, k.plays) << k.key;
    EXPECT_EQ(sound->borrowed, k.borrowed) << k.key;
  }
  EXPECT_FALSE(convert::midi::drum_sound(bank, 5).has_value());
  EXPECT_FALSE(convert::midi::drum_sound(bank, 100).has_value());

  MidiTrack t;
  // The same lookup through a whole conversion: one key inside the General MIDI range with an
  // empty record, and one below the range.
  t.note_on(0, 9, 55, 127).note_off(24, 9, 55).note_on(0, 9, 28).note_off(24, 9, 28).end();
  const auto c = convert_song(midi_file({t}), {}, bank);
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  // The pitch comes from the lender: 57 gives key 59, where the struck key 55 would have given 57.
  EXPECT_EQ(notes[0].key, 57 - 10 + 12);  // the crash's fixed note, an octave up
  EXPECT_EQ(notes[1].key, 39 - 10 + 12);  // the hand clap's
  // A borrowed drum counts as played, so the two counters do not overlap.
  EXPECT_EQ(c.report().drums_borrowed, 2u);
  EXPECT_EQ(c.report().notes_unplayable, 0u);
}

TEST(MidiRules, RhythmModeSendsEachDrumKeyToItsNearestDrum) {
  struct Case {
    int key, channel;
  };
  // In a CMF's rhythm mode the channels 11 to 15, counted from 0, are bass drum, snare, tom,
  // cymbal and hi-hat. Two keys go to each.
  const Case cases[] = {{35, 11}, {36, 11}, {38, 12}, {40, 12}, {41, 13},
                        {45, 13}, {49, 14}, {51, 14}, {42, 15}, {46, 15}};
  MidiTrack t;
  t.controller(0, 9, 7, 127);
  // The drums are struck one after another, never together, so note i of the song belongs to case
  // i.
  for (const Case& k : cases) t.note_on(0, 9, k.key, 127).note_off(24, 9, k.key);
  t.end();
  ConvertOptions options;
  options.drums = DrumMode::rhythm;
  const auto c = convert_song(midi_file({t}), options);
  ASSERT_TRUE(c.result.ok());
  ASSERT_FALSE(c.cmf.events.empty());
  // The switch to rhythm mode must be the first event, at tick 0. A drum sent before it would be
  // played as a melodic channel.
  EXPECT_EQ(c.cmf.events[0], (testing_support::CmfFile::Event{0, 0xB0, 0x67, 1}));
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), std::size(cases));
  const auto bank = marked_bank();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].channel, cases[i].channel) << "key " << cases[i].key;
    const auto& voice = bank.percussion_for_key(cases[i].key)->voice();
    // The bass drum sounds with two operators and takes the whole record. The other four have one
    // operator each, so their record is built differently.
    const auto want = cases[i].channel == 11 ? convert::bank::cmf_record(voice, 0).bytes
                                             : convert::bank::cmf_single_operator_record(voice, 0).bytes;
    EXPECT_EQ(c.cmf.instruments.at(static_cast<std::size_t>(notes[i].instrument)).bytes, want)
        << "key " << cases[i].key;
  }
  // A one-operator drum carries the sound's carrier where the driver loads it.
  const auto snare = convert::bank::cmf_single_operator_record(bank.percussion_for_key(38)->voice(), 0).bytes;
  // Byte 4 of a CMF record is the modulator's attack and decay. The carrier's value has to be
  // found there, not just in byte 5.
  EXPECT_EQ(snare[4], 38);  // attack/decay, the marked carrier's
}

struct BendCase {
  const char* name;
  int range;  // semitones, 0: the file sets none
  int bend;   // the file's 14-bit value, while a note sounds
  int want;   // the driver's value
};

// GoogleTest calls this to name the case in its messages; without it the struct would be shown as
// raw bytes.
void PrintTo(const BendCase& c, std::ostream* os) { *os << c.name; }

class MidiBend : public ::testing::TestWithParam<BendCase> {};

TEST_P(MidiBend, BendsFollowTheRangeTheFileSets) {
  const BendCase& k = GetParam();
  MidiTrack t;
  if (k.range > 0) t.bend_range(0, 0, k.range);
  // The bend comes ten ticks into the note, so it cannot be folded into the key that is sent and
  // has to appear as a bend.
  t.note_on(0, 0, 60).bend(10, 0, k.bend).note_off(10, 0, 60).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto bends = c.cmf.of_kind(0xE);
  // Exactly one: neither setting the range nor starting the song may add a bend of its own.
  ASSERT_EQ(bends.size(), 1u);
  // The 14-bit value is put together from two 7-bit halves, the low one first. The margin of 3
  // takes up the rounding when ranges are scaled.
  EXPECT_NEAR(bends[0].a | bends[0].b << 7, k.want, 3);
}

// The driver's bend spans two semitones each way, 4096 a semitone. With a range of 12, 683 above
// the middle is 683 * 12 / 8192, about one semitone, so the driver gets about 8192 + 4096 = 12288.
// With a range of 1, a full bend is also one semitone and gives the same value.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MidiBend,
    ::testing::Values(BendCase{"default_two_up", 0, 16383, 16383}, BendCase{"default_one_up", 0, 12288, 12288},
                      BendCase{"default_two_down", 0, 0, 0}, BendCase{"twelve_one_up", 12, 8192 + 683, 12288},
                      BendCase{"twelve_two_down", 12, 8192 - 1365, 0}, BendCase{"one_full_up", 1, 16383, 12288}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MidiRules, ABendBeyondTheDriversReachShiftsTheNextNotes) {
  // Range 12, bent up 7 semitones before the note: the note is sent a fifth
  // up, the driver's bend left near the middle.
  MidiTrack t;
  // 4779 * 12 / 8192 is 7 semitones. The bend is in place before the note begins, so whole
  // semitones can move into the key.
  t.bend_range(0, 0, 12).bend(0, 0, 8192 + 4779).note_on(10, 0, 60).note_off(10, 0, 60);
  // Bent 5 up while a note sounds: the driver reaches 2 and holds there.
  t.bend(0, 0, 8192).note_on(10, 0, 60).bend(10, 0, 8192 + 3413).note_off(10, 0, 60).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].key, 67 + 12);  // the bank's octave up as well
  // A sounding note keeps its key, so the bend that follows can be met by the driver's bend alone.
  EXPECT_EQ(notes[1].key, 60 + 12);
  const auto bends = c.cmf.of_kind(0xE);
  ASSERT_FALSE(bends.empty());
  // 16383 is the top of the driver's range, two semitones up. The three semitones beyond it are
  // given up and counted as one clamped bend.
  EXPECT_EQ(bends.back().a | bends.back().b << 7, 16383);
  EXPECT_EQ(c.report().bends_clamped, 1u);
}

TEST(MidiRules, BendsAreThinnedToWhatTheEarHears) {
  // A slide of one semitone in 100 steps a millisecond apart.
  MidiTrack t;
  t.tempo(0, 96'000);  // a tick is a millisecond
  t.note_on(0, 0, 60);
  // 8192 steps are 200 cents, so 41 steps make one cent. A bend for every five cents of this slide
  // would leave about 20 of the 100, inside the bounds below.
  for (int i = 1; i <= 100; ++i) t.bend(1, 0, 8192 + i * 4096 / 100);
  t.note_off(50, 0, 60).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto bends = c.cmf.of_kind(0xE);
  EXPECT_LT(bends.size(), 25u);
  EXPECT_GT(bends.size(), 9u);
  // Thinning may skip steps on the way but not the last one, or the note would stay slightly out
  // of tune.
  EXPECT_EQ(bends.back().a | bends.back().b << 7, 12288);  // settles where the file leaves it
  for (std::size_t i = 1; i < bends.size(); ++i) {
    const double cents =
        std::abs((bends[i].a | bends[i].b << 7) - (bends[i - 1].a | bends[i - 1].b << 7)) * 200.0 / 8192;
    const double ms = (bends[i].tick - bends[i - 1].tick) * 1000.0 / 480;
    // A bend is worth writing when it moves about 5 cents or comes about 10 ms after the one
    // before; the limits are a little lower to allow for rounding to ticks. The last bend is
    // exempt, as it has to land on the final value however small the step.
    EXPECT_TRUE(cents >= 4.9 || ms >= 9.5 || i + 1 == bends.size()) << i << ": " << cents << " cents " << ms << " ms";
  }
  EXPECT_EQ(c.report().kinds.at("bend").in, 100u);
  // The report's kept count must agree with the bends really in the song, not with an estimate.
  EXPECT_EQ(c.report().kinds.at("bend").kept, bends.size());
}

TEST(MidiRules, TheSustainPedalHoldsNotesUntilItIsReleased) {
  MidiTrack t;
  t.controller(0, 0, 64, 127).note_on(0, 0, 60).note_off(48, 0, 60);  // released at 0.25 s, held
  t.note_on(48, 0, 64).note_off(24, 0, 64);                           // 0.5 s
  t.note_on(24, 0, 64);                                               // struck again at 0.75 s
  t.controller(48, 0, 64, 0);                                         // pedal up at 1.0 s
  t.note_off(48, 0, 64);                                              // the last 64 lets go at 1.25 s
  t.note_on(0, 0, 67).note_off(48, 0, 67).end();                      // no pedal now
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].off, rounded_ticks(1.0));   // 60 held to the pedal's release
  // Its own note-off came at 0.625 s, but the pedal held it. Without this cut, two notes on the
  // same key of one channel would overlap.
  EXPECT_EQ(notes[1].off, rounded_ticks(0.75));  // the first 64 ends when struck again
  // The key is still down when the pedal rises at 1.0 s, so the pedal's release must not end this
  // note.
  EXPECT_EQ(notes[2].off, rounded_ticks(1.25));  // the second 64, held, then let go
  EXPECT_EQ(notes[3].off, rounded_ticks(1.5));
  // Pedal down and pedal up both count as kept, since both shape note lengths even though the
  // lengths are all that shows in the song.
  EXPECT_EQ(c.report().kinds.at("sustain").kept, 2u);
}

struct LoudnessCase {
  int velocity, volume, expression;
  int attenuation;  // 0.75 dB steps: 40 log10 of each over 127
};

// The case by its velocity, volume and expression: "v64_vol127_exp127".
void PrintTo(const LoudnessCase& c, std::ostream* os) {
  *os << "v" << c.velocity << "_vol" << c.volume << "_exp" << c.expression;
}

class MidiLoudness : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(MidiLoudness, VelocityVolumeAndExpressionAreBakedIntoTheRecords) {
  const LoudnessCase& k = GetParam();
  // In a modulated voice the carrier alone sets the loudness, while the modulator's level shapes
  // the tone. In an additive voice both operators are heard, so both must be turned down.
  for (int program : {4, 5}) {  // the marked bank: 4 a modulated voice, 5 additive
    MidiTrack t;
    t.program(0, 0, program).controller(0, 0, 7, k.volume).controller(0, 0, 11, k.expression);
    t.note_on(0, 0, 60, k.velocity).note_off(24, 0, 60).end();
    const auto c = convert_song(midi_file({t}));
    ASSERT_TRUE(c.result.ok());
    // Even velocity, volume and expression of 1 must give a note, unlike a volume of 0, which
    // drops it.
    ASSERT_EQ(c.cmf.notes().size(), 1u);
    const auto& record = c.cmf.instruments.at(static_cast<std::size_t>(c.cmf.notes()[0].instrument)).bytes;
    // The top two bits hold key scaling and must survive, so the sum stops at 63 instead of
    // running into them. Program 5 with 16 steps gives 5 + 16 = 21, or 0x55; with 63 steps it
    // would be 68 and is held at 63.
    EXPECT_EQ(record[3], 0x40 | std::min(63, program % 16 + k.attenuation)) << "carrier level, program " << program;
    // Program 4 keeps 0x50 at any loudness; program 5 with 16 steps goes to 0x60.
    EXPECT_EQ(record[2], 0x40 | std::min(63, 0x10 + (program % 2 == 1 ? k.attenuation : 0)))
        << "modulator level, program " << program;
  }
}

// Velocity 64 gives 40 log10(64 / 127) = -11.9 dB, which is 16 steps of 0.75 dB. The three factors
// add up: 32, 64 and 90 give 32 + 16 + 8 = 56. The last case passes the six-bit limit by far and
// is held at 63.
INSTANTIATE_TEST_SUITE_P(Levels, MidiLoudness,
                         ::testing::Values(LoudnessCase{127, 127, 127, 0}, LoudnessCase{64, 127, 127, 16},
                                           LoudnessCase{127, 100, 127, 6}, LoudnessCase{127, 127, 64, 16},
                                           LoudnessCase{32, 64, 90, 56}, LoudnessCase{1, 1, 1, 63}));

TEST(MidiRules, NotesOfNoLoudnessAreCountedNotPlayed) {
  MidiTrack t;
  // Volume 0 silences the first note, and raising it to 100 afterwards must bring back the second.
  t.controller(0, 0, 7, 0).note_on(0, 0, 60).note_off(24, 0, 60).controller(0, 0, 7, 100).note_on(0, 0, 62);
  t.note_off(24, 0, 62).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  EXPECT_EQ(c.cmf.notes().size(), 1u);
  EXPECT_EQ(c.report().notes_silent, 1u);
  // The silent note still counts as read, so the difference between the two numbers is what was
  // lost.
  EXPECT_EQ(c.report().kinds.at("note").in, 2u);
  EXPECT_EQ(c.report().kinds.at("note").kept, 1u);
}

TEST(MidiRules, ManyLoudnessesFitTheTableOf128) {
  MidiTrack t;
  for (int ch = 0; ch < 16; ++ch) {
    // Channel 9 is the drum channel and would ignore the program.
    if (ch == 9) continue;
    t.program(0, ch, ch * 7);
    // Velocities 1, 4, 7 up to 127 make 43 a channel, so 15 channels ask for up to 645 pairs of
    // program and velocity, far more than the table holds.
    for (int v = 1; v <= 127; v += 3) t.note_on(1, ch, 60, v).note_off(1, ch, 60);
  }
  t.end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  EXPECT_LE(c.cmf.instruments.size(), 128u);
  EXPECT_EQ(c.cmf.layout.music_offset, c.cmf.layout.instrument_offset + cmf::instrument_size * c.cmf.instruments.size())
      << "the header counts the records that lie before the music";
  // Near loudnesses may share a record, but no note may be dropped to make the table fit.
  EXPECT_EQ(c.cmf.notes().size(), 15u * 43u);
}

TEST(MidiRules, EventsWithNoUseAreDroppedAndCounted) {
  MidiTrack t;
  t.sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).meta(0, 0x05, "la").meta(0, 0x06, "verse");
  // Controllers 10 and 91 are counted together as "controller", while controller 0 has a kind of
  // its own, "bank select".
  t.controller(0, 0, 10, 20)
      .controller(0, 0, 91, 40)
      .controller(0, 0, 0, 1)
      .raw(0, {0xD0, 0x40})
      .raw(0, {0xA0, 60, 50});
  t.program(0, 0, 3).controller(0, 0, 7, 90).note_on(0, 0, 60).note_off(24, 0, 60).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto& kinds = c.report().kinds;
  // Each pair is the number read and the number kept. Program, volume and note are in the list to
  // show that useful events are not counted as dropped.
  const std::pair<const char*, convert::midi::KindCount> want[] = {
      {"sysex", {1, 0}},        {"lyric", {1, 0}},           {"marker", {1, 0}}, {"controller", {2, 0}},
      {"bank select", {1, 0}},  {"program", {1, 1}},         {"volume", {1, 1}}, {"note", {1, 1}},
      {"key pressure", {1, 0}}, {"channel pressure", {1, 1}}};  // the pressure: the next notes' vibrato
  for (const auto& [kind, count] : want) {
    // Stops the test on a missing kind, which at() below would otherwise turn into an exception.
    ASSERT_TRUE(kinds.count(kind)) << kind;
    EXPECT_EQ(kinds.at(kind), count) << kind;
  }
  const std::string line = convert::midi::report_line("song.mid", c.result);
  EXPECT_NE(line.find("dropped"), std::string::npos) << line;
  EXPECT_NE(line.find("sysex 1"), std::string::npos) << line;
}

// The modulation wheel and the channel's pressure give the notes that
// begin while either is up the chip's vibrato, on both operators.
TEST(MidiRules, TheModulationWheelAndPressureGiveTheNextNotesVibrato) {
  MidiTrack t;
  t.note_on(0, 0, 60).note_off(24, 0, 60);
  t.controller(0, 0, 1, 100).note_on(0, 0, 62).note_off(24, 0, 62);
  t.controller(0, 0, 1, 8).note_on(0, 0, 64).note_off(24, 0, 64);  // barely turned: none
  // The wheel still stands at 8, too low to count, so the vibrato of this note comes from the
  // pressure alone.
  t.raw(0, {0xD0, 90}).note_on(0, 0, 65).note_off(24, 0, 65);
  t.raw(0, {0xD0, 0}).note_on(0, 0, 67).note_off(24, 0, 67).end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok());
  const auto notes = c.cmf.notes();
  ASSERT_EQ(notes.size(), 5u);
  const bool want[] = {false, true, false, true, false};
  const auto bank = marked_bank();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const auto& record = c.cmf.instruments.at(static_cast<std::size_t>(notes[i].instrument)).bytes;
    // Bit 40h of the operator's first register is the chip's vibrato switch. The file has no
    // vibrato event in the song itself; a note gets it through the record it plays.
    EXPECT_EQ((record[0] & 0x40) != 0, want[i]) << i;  // modulator 20h
    EXPECT_EQ((record[1] & 0x40) != 0, want[i]) << i;  // carrier 23h
    // Masking out that bit shows that the other settings in the byte are still the bank's. No
    // program is set, so program 0 applies.
    EXPECT_EQ(record[0] & 0xBF, bank.melodic[0].voice().modulator.character & 0xBF) << i;
  }
  // The move to 8 counts as kept too, because it is what ends the vibrato.
  EXPECT_EQ(c.report().kinds.at("modulation"), (convert::midi::KindCount{2, 2}));
  EXPECT_EQ(c.report().kinds.at("channel pressure"), (convert::midi::KindCount{2, 2}));
}

struct TextCase {
  const char* name;
  const char* track_name;  // nullptr: none
  const char* copyright;
  // An empty optional leaves the choice to the file; a value wins over what the file says.
  std::optional<std::string> title, composer;  // overrides
  const char* want_title;
  const char* want_composer;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MidiTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(MidiTexts, TitleAndComposerComeFromTheFileOrTheOptions) {
  const TextCase& k = GetParam();
  MidiTrack first, second;
  if (k.track_name) first.meta(0, 0x03, k.track_name);
  if (k.copyright) first.meta(0, 0x02, k.copyright);
  first.end();
  // The second track is named as well, to show that its name never becomes the title, not even
  // when the first track has none.
  second.meta(0, 0x03, "Second track").note_on(0, 0, 60).note_off(24, 0, 60).end();
  ConvertOptions options;
  options.title = k.title;
  options.composer = k.composer;
  const auto c = convert_song(midi_file({first, second}), options);
  ASSERT_TRUE(c.result.ok());
  EXPECT_EQ(c.cmf.title, k.want_title);
  EXPECT_EQ(c.cmf.composer, k.want_composer);
  EXPECT_EQ(c.result.song->title, k.want_title);
  // The title falls back to the file name without its extension, "song", while the remarks keep
  // the full name.
  EXPECT_EQ(c.cmf.remarks, "converted from song.mid");
  // The converter cuts long texts itself, so both stay under 64 characters in the cases here.
  EXPECT_LT(c.cmf.title.size(), 64u);
  EXPECT_LT(c.cmf.composer.size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MidiTexts,
    ::testing::Values(
        TextCase{"from_the_file", "Theme", "(C) 1994 A. Composer", {}, {}, "Theme", "(C) 1994 A. Composer"},
        TextCase{"file_name", nullptr, nullptr, {}, {}, "song", ""},
        TextCase{"options", "Theme", "Someone", "My Title", "Me", "My Title", "Me"},
        TextCase{
            "printable", "\tCaf\xc3\xa9\x01  \xe2\x99\xab Song \n", "\xa9 Jos\xe9", {}, {}, "Cafe Song", "(C) Jose"},
        TextCase{"cut_at_a_word",
                 "A very long title of a song that goes on and on well past the edge of the screen",
                 nullptr,
                 {},
                 {},
                 "A very long title of a song that goes on and on",
                 ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MidiRules, ATruncatedFileIsRefusedWithItsCause) {
  MidiTrack t;
  t.note_on(0, 0, 60).note_off(96, 0, 60).end();
  auto bytes = midi_file({t});
  // The end-of-track event takes four bytes with its delta time, so cutting five reaches into the
  // last note-off, while the track's header still promises the full length.
  bytes.resize(bytes.size() - 5);
  const auto c = convert_song(bytes);
  ASSERT_FALSE(c.result.ok());
  // Searching backwards from position 0 can match at the start alone, so this asks for an error
  // that begins with the word, whatever detail follows.
  EXPECT_EQ(c.result.error.rfind("truncated", 0), 0u) << c.result.error;
  EXPECT_EQ(convert::midi::report_line("song.mid", c.result), "song.mid: cannot convert: " + c.result.error);
}

}  // namespace
