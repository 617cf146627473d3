// The sound of a show rendered as the machine renders it, and as the export
// and --record render it: the FM driver's score cut where the driver resets
// its chip, the parts rendered on threads of their own and joined into the
// mix. Both must be the same, sample for sample.
#include "host/parallel_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "host/export/title_key.h"
#include "host/idle_end.h"
#include "host/run_machine.h"
#include "machine/fmdrv/fm_score.h"
#include "machine/fmdrv/opl_chip.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "program/show/run_show.h"
#include "support/fixture_instrument.h"
#include "support/one_song_show.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/video_reader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

class KeptSound : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

// An instrument with the tremolo and the vibrato on both operators and the
// slowest release: a note of it rings on for seconds after its key is let go.
cmf::Instrument ringing_instrument() {
  cmf::Operators op;
  op.mod_20 = 0xE1;
  op.car_23 = 0xE1;
  op.mod_40 = 0x10;
  op.mod_60 = 0xF2;
  op.car_63 = 0xF2;
  op.mod_80 = 0x41;
  op.car_83 = 0x41;
  op.c0 = 0x06;
  return cmf::make_instrument(op);
}

// Songs whose ends cross the points where the sound is cut: the next song's
// reset comes while the last notes still ring (let go just before the end,
// or still held at it), and the gaps between songs hold the announcements'
// speech.
std::vector<std::uint8_t> song(int variant) {
  cmf::Song s;
  s.ticks_per_second = 96;
  s.title = "Song " + std::to_string(variant);
  s.instruments = {testing_support::fixture_instrument(), ringing_instrument()};
  cmf::MusicBuilder m;
  m.program(0, 0, 0).program(0, 1, 1).rhythm(0, variant == 2);
  m.note_on(0, 0, 57 + variant, 100).note_on(24, 1, 64, 110).note_off(96, 0, 57 + variant);
  if (variant == 2) m.note_on(0, 11, 40, 120).note_on(10, 15, 40, 120).note_off(40, 11, 40);
  m.note_on(30, 0, 69, 90);
  if (variant != 1) m.note_off(60, 1, 64).note_off(0, 0, 69);  // song 1 ends with both keys down
  m.end(variant == 0 ? 1 : 30);
  s.music = m.bytes();
  return cmf::encode(s);
}

void write_three_song_show(const TempFolder& show) {
  testing_support::write_show(show, {{"ONE", song(0)}, {"TWO", song(1)}, {"THREE", song(2)}});
}

struct Rendered {
  std::vector<float> sound;
  int parts = 0;
};

// The show run as the export runs it (the title left after a second); its
// FM chip rendered with the machine (threads 0) or on threads of their own.
Rendered run(const fs::path& folder, int threads, std::optional<double> until = {},
             std::int64_t max_lead = host::ParallelSound::kMaxLead, const std::string& opl = "") {
  machine::Settings settings;
  settings.folder = folder;
  settings.opl = opl;
  machine::fmdrv::FmScore score;
  machine::Machine m(settings, nullptr, threads > 0 ? &score : nullptr);
  KeptSound kept;
  std::optional<host::ParallelSound> parallel;
  if (threads > 0) {
    parallel.emplace(score, m.pc().timeline().samples_rendered(), kept, opl, threads, max_lead);
    m.pc().timeline().set_sink(&*parallel);
  } else {
    m.pc().timeline().set_sink(&kept);
  }
  host::end_when_no_key_can_come(machine::HostFace(m));
  host::leave_title_after(machine::HostFace(m), machine::seconds_to_ticks(1));
  if (until) m.pc().set_time_limit(machine::seconds_to_ticks(*until));
  host::run_until_end(m, run_show);
  Rendered r;
  if (parallel) {
    parallel->finish();
    r.parts = parallel->parts();
  }
  m.pc().timeline().set_sink(nullptr);
  r.sound = std::move(kept.samples);
  return r;
}

std::size_t differing(const std::vector<float>& a, const std::vector<float>& b) {
  std::size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1u : 0u;
  return n;
}

float loudest(std::span<const float> s) {
  float m = 0;
  for (const float v : s) m = std::max(m, std::abs(v));
  return m;
}

TEST(ParallelSound, TheSoundIsCutAtEachSongAndJoinedSampleForSample) {
  TempFolder show;
  write_three_song_show(show);
  const Rendered serial = run(show.path(), 0);
  ASSERT_GT(serial.sound.size(), static_cast<std::size_t>(10 * machine::kMixRate));
  ASSERT_GT(loudest(serial.sound), 0.05f) << "the songs sound";

  struct Case {
    int threads;
    std::int64_t max_lead;  // samples the machine may run ahead of the joined sound
  };
  for (const Case c : {Case{1, host::ParallelSound::kMaxLead}, Case{3, host::ParallelSound::kMaxLead},
                       Case{8, host::ParallelSound::kMaxLead}, Case{4, 20'000}, Case{2, 1}}) {
    const Rendered parallel = run(show.path(), c.threads, {}, c.max_lead);
    EXPECT_EQ(parallel.parts, 4) << "the title, then one part a song";
    EXPECT_EQ(differing(parallel.sound, serial.sound), 0u) << c.threads << " threads, lead " << c.max_lead;
  }
}

TEST(ParallelSound, EveryChipEmulatorThatRendersInPartsIsJoinedSampleForSample) {
  TempFolder show;
  write_three_song_show(show);
  for (const auto& emulator : machine::fmdrv::opl_emulators()) {
    if (!emulator.renders_in_parts) continue;
    const Rendered serial = run(show.path(), 0, {}, host::ParallelSound::kMaxLead, emulator.name);
    const Rendered parallel = run(show.path(), 3, {}, host::ParallelSound::kMaxLead, emulator.name);
    EXPECT_GT(loudest(serial.sound), 0.05f) << emulator.name;
    EXPECT_EQ(differing(parallel.sound, serial.sound), 0u) << emulator.name;
  }
}

TEST(ParallelSound, AShowStoppedInASongEndsWithTheSameSound) {
  TempFolder show;
  write_three_song_show(show);
  for (const double until : {3.0, 9.5}) {
    const Rendered serial = run(show.path(), 0, until);
    const Rendered parallel = run(show.path(), 4, until);
    EXPECT_GT(serial.sound.size(), static_cast<std::size_t>((until - 0.1) * machine::kMixRate));
    EXPECT_EQ(differing(parallel.sound, serial.sound), 0u) << "stopped at " << until << " s";
  }
}

TEST(ParallelSound, OneLongSongIsNotCut) {
  TempFolder show;
  cmf::Song s;
  s.ticks_per_second = 96;
  s.instruments = {testing_support::fixture_instrument()};
  cmf::MusicBuilder m;
  m.program(0, 0, 0);
  for (int i = 0; i < 12; ++i) m.note_on(i == 0 ? 0 : 20, 0, 50 + i, 100).note_off(76, 0, 50 + i);
  m.end(0);
  s.music = m.bytes();
  testing_support::write_one_song_show(show, cmf::encode(s));
  const Rendered serial = run(show.path(), 0);
  const Rendered parallel = run(show.path(), 6);
  EXPECT_EQ(parallel.parts, 2) << "the title, then the song whole";
  EXPECT_EQ(differing(parallel.sound, serial.sound), 0u);
}

// As a user exports: the decoded lossless sound of the video made with the
// chip on the machine's thread and on fifteen threads of its own.
TEST(ParallelSound, TheExportsLosslessSoundIsTheSameWithOneThreadOrFifteen) {
  TempFolder show;
  write_three_song_show(show);
  std::vector<float> decoded[2];
  int i = 0;
  for (const char* jobs : {"1", "15"}) {
    const fs::path file = show.path() / (std::string("show-") + jobs + ".mkv");
    const auto run = testing_support::run_tambrix(
        show.path(), {"--export", file.string(), "--audio", "flac", "--jobs", jobs, "--title-seconds", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (std::string(jobs) == "15") {
      EXPECT_NE(run.err.find("sound in 4 parts"), std::string::npos) << run.err;
    }
    std::string error;
    const auto video = testing_support::read_video(file, {}, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->audio_codec, "flac");
    decoded[i++] = video->audio;
  }
  ASSERT_GT(decoded[0].size(), static_cast<std::size_t>(5 * 48'000));
  EXPECT_GT(loudest(decoded[0]), 0.05f);
  EXPECT_EQ(differing(decoded[0], decoded[1]), 0u);
}

}  // namespace
