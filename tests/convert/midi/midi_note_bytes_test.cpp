// What a note costs in the song: notes that end together on a channel share
// one all-notes-off, key-ons stay on their time and key-offs move little.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "convert/midi/driver_playback.h"
#include "convert/midi/midi_events.h"
#include "convert/midi/midi_fixtures.h"
#include "support/dense_song.h"

using convert_testing::convert_song;
using convert_testing::key_ons_of;
using convert_testing::song_ticks;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

constexpr double kRounding = 1.05e-3;  // half a tick of the song, at most

constexpr std::uint8_t kAllNotesOff = 0x7B;

int all_notes_offs(const testing_support::CmfFile& cmf) {
  const auto controllers = cmf.of_kind(0xB);
  return static_cast<int>(
      std::count_if(controllers.begin(), controllers.end(), [](const auto& e) { return e.a == kAllNotesOff; }));
}

struct ReleaseCase {
  const char* name;
  int held_longer;  // quarter notes the chord's lowest note outlasts the rest
  int chord;        // notes struck together, each bar
  int releases;     // all-notes-offs expected
};

class MidiReleases : public testing::TestWithParam<ReleaseCase> {};

// Four bars of the same chord on one channel, each released before the next.
TEST_P(MidiReleases, NotesEndingTogetherOnASilentChannelShareOneAllNotesOff) {
  const ReleaseCase& r = GetParam();
  MidiTrack t;
  constexpr std::uint32_t kQuarter = 96;
  for (int bar = 0; bar < 4; ++bar) {
    for (int k = 0; k < r.chord; ++k) t.note_on(0, 0, 48 + 4 * k);
    for (int k = r.chord - 1; k >= 0; --k) {
      t.note_off(k == r.chord - 1 ? 2 * kQuarter
                 : k == 0         ? static_cast<std::uint32_t>(r.held_longer) * kQuarter
                                  : 0,
                 0, 48 + 4 * k);
    }
    t.note_on(kQuarter, 1, 70).note_off(kQuarter / 2, 1, 70);  // another part between the chords
  }
  t.end();
  const auto c = convert_song(midi_file({t}));
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  EXPECT_EQ(all_notes_offs(c.cmf), r.releases);
  // Every note ends where the file ends it, however the song says so.
  const double quarter = 0.5;  // 120 a minute
  for (const auto& n : c.cmf.notes()) {
    if (n.key == 70 + 12) continue;
    const double length = n.key == 48 + 12 ? 2 + r.held_longer : 2;
    EXPECT_NEAR((n.off - n.on) / song_ticks(1.0), length * quarter, 1.1e-3) << "key " << int{n.key};
  }
  // On the chip each chord keys on anew: the driver let every note go.
  EXPECT_EQ(key_ons_of(c.result.song->cmf), 4 * (r.chord + 1));
}

INSTANTIATE_TEST_SUITE_P(Chords, MidiReleases,
                         testing::Values(ReleaseCase{"three_together", 0, 3, 4}, ReleaseCase{"two_together", 0, 2, 4},
                                         ReleaseCase{"one_held_on", 1, 3, 0}, ReleaseCase{"a_single_note", 0, 1, 0}),
                         [](const testing::TestParamInfo<ReleaseCase>& p) { return std::string(p.param.name); });

// A note of the MIDI file as it should sound: its times in seconds and the
// key the song strikes for it (the marked bank: a melodic key an octave up,
// a drum on its fixed note, key - 10, an octave up).
struct Expected {
  double on, off;
  int key;
};

std::vector<Expected> notes_of_midi(const std::vector<std::uint8_t>& midi, double seconds_per_tick) {
  const auto read = convert::midi::read_midi_file(midi);
  EXPECT_TRUE(read.file.has_value()) << read.error;
  std::vector<Expected> notes;
  if (!read.file) return notes;
  std::map<std::pair<int, int>, std::vector<std::size_t>> open;
  for (const auto& e : read.file->events) {
    const std::pair<int, int> at{e.channel, e.a};
    if (e.kind == convert::midi::MidiKind::note_on) {
      open[at].push_back(notes.size());
      notes.push_back({static_cast<double>(e.tick) * seconds_per_tick, 0, (e.channel == 9 ? e.a - 10 : e.a) + 12});
    } else if (e.kind == convert::midi::MidiKind::note_off && !open[at].empty()) {
      notes[open[at].front()].off = static_cast<double>(e.tick) * seconds_per_tick;
      open[at].erase(open[at].begin());
    }
  }
  std::sort(notes.begin(), notes.end(),
            [](const auto& x, const auto& y) { return std::tie(x.on, x.key, x.off) < std::tie(y.on, y.key, y.off); });
  return notes;
}

// Converts the song and checks every note against the file: its key-on
// within half a tick of its time, its key-off no earlier and at most 15 ms
// later. Gives how late the latest key-off came.
double latest_key_off(const std::vector<std::uint8_t>& midi, double seconds_per_tick) {
  const auto c = convert_song(midi);
  EXPECT_TRUE(c.result.ok()) << c.result.error;
  if (!c.result.ok()) return 0;
  EXPECT_EQ(c.report().notes_cut_short, 0u);
  EXPECT_EQ(c.report().notes_dropped_for_voices, 0u);
  const std::vector<Expected> expected = notes_of_midi(midi, seconds_per_tick);
  auto notes = c.cmf.notes();
  EXPECT_EQ(notes.size(), expected.size());
  if (notes.size() != expected.size()) return 0;
  std::sort(notes.begin(), notes.end(),
            [](const auto& x, const auto& y) { return std::tie(x.on, x.key, x.off) < std::tie(y.on, y.key, y.off); });
  const double tick = 1.0 / song_ticks(1.0);
  double latest = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const Expected& want = expected[i];
    EXPECT_EQ(notes[i].key, want.key) << i;
    EXPECT_NEAR(notes[i].on * tick, want.on, kRounding) << i;
    const double late = notes[i].off * tick - want.off;
    EXPECT_GE(late, -kRounding) << i;
    EXPECT_LE(late, 0.015 + kRounding) << i;
    latest = std::max(latest, late);
  }
  return latest;
}

// Two parts a beat apart, each in quarter notes that leave `gap` ticks (of
// 96 a quarter at 120 a minute: 5.2 ms each) before their next.
std::vector<std::uint8_t> detached_parts(std::uint32_t gap) {
  MidiTrack t;
  t.program(0, 1, 7);
  for (int beat = 0; beat < 16; ++beat) {
    t.note_on(beat == 0 ? 0 : gap, 0, 60 + beat % 5).note_on(48, 1, 40 + beat % 3);
    t.note_off(48 - gap, 0, 60 + beat % 5).note_off(gap, 1, 40 + beat % 3);
  }
  t.end();
  return midi_file({t});
}

TEST(MidiNoteTimes, KeyOnsKeepTheirTimeAndKeyOffsComeAtMost15MsLate) {
  // The dense song's lead leaves 17 ms before its next note: nothing moves.
  EXPECT_LT(latest_key_off(testing_support::dense_song(40), 0.4 / 96), kRounding);
  // A key-off 10.4 ms before its part's next note comes beside it.
  EXPECT_NEAR(latest_key_off(detached_parts(2), 0.5 / 96), 2 * 0.5 / 96, kRounding);
  EXPECT_LT(latest_key_off(detached_parts(3), 0.5 / 96), kRounding);  // 15.6 ms: too far
}

}  // namespace
