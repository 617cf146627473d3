// Damaged, truncated and unsupported MIDI files: one clear cause each, and
// never a crash, whatever byte the file breaks at.
#include <gtest/gtest.h>

#include <ostream>

#include "convert/midi/midi_events.h"
#include "convert/midi/midi_fixtures.h"
#include "convert/midi/smf_framing.h"

using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

std::vector<std::uint8_t> small_song() {
  MidiTrack a, b;
  a.meta(0, 0x03, "Title").tempo(0, 400'000).time_signature(0, 3, 2).end();
  b.program(0, 0, 1).note_on(0, 0, 60).controller(10, 0, 7, 90).bend(5, 0, 9000);
  b.sysex(0, {1, 2, 3, 0xF7}).note_off(90, 0, 60).end();
  return midi_file({a, b});
}

std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> b) { return b; }

std::vector<std::uint8_t> with_track(std::initializer_list<std::uint8_t> events, int format = 0) {
  std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0,   0,   0, 6, 0, static_cast<std::uint8_t>(format),       0, 1,
                                 0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(events.size())};
  f.insert(f.end(), events);
  return f;
}

struct Broken {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* cause;  // how the error begins
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.name; }

class MidiBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(MidiBroken, IsRefusedWithItsCause) {
  const Broken& k = GetParam();
  const convert::midi::MidiReadResult r = convert::midi::read_midi_file(k.file);
  ASSERT_FALSE(r.file.has_value());
  EXPECT_EQ(r.error.rfind(k.cause, 0), 0u) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MidiBroken,
    ::testing::Values(Broken{"empty", {}, "not a MIDI file"},
                      Broken{"text", bytes({'h', 'e', 'l', 'l', 'o', 0, 0, 0}), "not a MIDI file"},
                      Broken{"header_cut", bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}), "truncated"},
                      Broken{"format_2", with_track({0, 0xFF, 0x2F, 0}, 2), "unsupported: format 2"},
                      Broken{"no_tracks", bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96}), "empty"},
                      Broken{"division_0", bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0}), "damaged"},
                      Broken{"track_missing", bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}), "truncated"},
                      Broken{"tempo_of_no_bytes", with_track({0, 0xFF, 0x51, 0, 0, 0xFF, 0x2F, 0}), "damaged"},
                      Broken{"time_signature_short", with_track({0, 0xFF, 0x58, 2, 4, 2, 0, 0xFF, 0x2F, 0}), "damaged"},
                      Broken{"data_without_status", with_track({0, 0x40, 0x40, 0, 0xFF, 0x2F, 0}), "damaged"},
                      Broken{"status_inside_message", with_track({0, 0x90, 0x40, 0x90, 0x40, 0x40}), "damaged"},
                      Broken{"message_cut", with_track({0, 0x90, 0x40}), "truncated"},
                      Broken{"meta_longer_than_track", with_track({0, 0xFF, 0x01, 0x7F, 'a'}), "truncated"},
                      Broken{"sysex_longer_than_track", with_track({0, 0xF0, 0x7F, 1}), "truncated"},
                      Broken{"delta_of_five_bytes", with_track({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0}),
                             "damaged"},
                      Broken{"system_message", with_track({0, 0xF8, 0, 0xFF, 0x2F, 0}), "damaged"},
                      // Running status after a meta event, which the reader
                      // refuses: told with the byte's place in the file.
                      Broken{"running_status_after_meta",
                             with_track({0, 0x90, 0x3C, 0x40, 0, 0xFF, 0x06, 0, 0, 0x3C, 0, 0, 0xFF, 0x2F, 0}),
                             "damaged: unexpected byte: 0x3c (at byte 31 of the file)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MidiFraming, ACutAtAnyByteIsRefusedAndNeverCrashes) {
  const std::vector<std::uint8_t> whole = small_song();
  ASSERT_TRUE(convert::midi::read_midi_file(whole).file.has_value());
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const convert::midi::MidiReadResult r = convert::midi::read_midi_file(part);
    EXPECT_FALSE(r.file.has_value()) << "cut at " << n;
    EXPECT_FALSE(r.error.empty()) << "cut at " << n;
  }
}

TEST(MidiFraming, OtherChunksAndARiffWrapperAreLookedPast) {
  const std::vector<std::uint8_t> song = small_song();
  std::vector<std::uint8_t> odd(song.begin(), song.begin() + 14);
  odd.insert(odd.end(), {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3});  // a chunk of another kind
  odd.insert(odd.end(), song.begin() + 14, song.end());
  std::vector<std::uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
  const auto size = static_cast<std::uint32_t>(song.size());
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  riff.insert(riff.end(), song.begin(), song.end());
  const auto reference = convert::midi::read_midi_file(song);
  for (const auto& file : {odd, riff}) {
    const convert::midi::MidiReadResult r = convert::midi::read_midi_file(file);
    ASSERT_TRUE(r.file.has_value()) << r.error;
    EXPECT_EQ(r.file->events.size(), reference.file->events.size());
  }
}

TEST(MidiFraming, EventsComeWithTheirKindsTracksAndTicks) {
  const auto r = convert::midi::read_midi_file(small_song());
  ASSERT_TRUE(r.file.has_value());
  const auto& f = *r.file;
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.tracks, 2);
  EXPECT_EQ(f.ticks_per_quarter, 96);
  using K = convert::midi::MidiKind;
  std::vector<std::tuple<std::uint64_t, int, K>> got;
  for (const auto& e : f.events) got.push_back({e.tick, e.track, e.kind});
  const std::vector<std::tuple<std::uint64_t, int, K>> want = {
      {0, 0, K::text},    {0, 0, K::tempo},      {0, 0, K::time_signature}, {0, 0, K::end_of_track},
      {0, 1, K::program}, {0, 1, K::note_on},    {10, 1, K::controller},    {15, 1, K::pitch_bend},
      {15, 1, K::sysex},  {105, 1, K::note_off}, {105, 1, K::end_of_track}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.text_of(f.events[0]), "Title");
  EXPECT_EQ(f.events[1].value, 400'000u);
  EXPECT_EQ(f.events[7].value, 9000u);
}

}  // namespace
