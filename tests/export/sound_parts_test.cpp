// An MP4's AAC sound encoded in parts cut in the silences between songs, on
// threads of their own, against the same sound through one encoder: the
// same length, the same sound at the same times (a packet lost, doubled or
// out of order at a cut would shift or garble everything after it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "support/fixture_instrument.h"
#include "support/one_song_show.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/video_reader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// About 24 seconds of notes, one after another, then a second of rest:
// long enough for a part of its own.
std::vector<std::uint8_t> long_song(int first_note) {
  cmf::Song s;
  s.ticks_per_second = 96;
  s.instruments = {testing_support::fixture_instrument()};
  cmf::MusicBuilder m;
  m.program(0, 0, 0);
  for (int i = 0; i < 12; ++i) {
    const int note = first_note + (i * 5) % 12;
    m.note_on(0, 0, note, 100).note_off(192, 0, note);
  }
  m.end(96);
  s.music = m.bytes();
  return cmf::encode(s);
}

std::vector<float> exported_sound(const fs::path& show, const std::string& jobs) {
  const fs::path file = show / ("show-" + jobs + ".mp4");
  const auto run =
      testing_support::run_tambrix(show, {"--export", file.string(), "--jobs", jobs, "--title-seconds", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string error;
  const auto video = testing_support::read_video(file, {}, error);
  EXPECT_TRUE(video) << error;
  if (!video) return {};
  EXPECT_EQ(video->audio_codec, "aac");
  return video->audio;
}

double energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double e = 0;
  for (std::size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * static_cast<double>(s[i]);
  return e;
}

TEST(SoundParts, AnMp4sSoundCutInTheSilencesIsTheSameSoundAtTheSameTimes) {
  TempFolder show;
  testing_support::write_show(show, {{"ONE", long_song(57)}, {"TWO", long_song(60)}});
  const std::vector<float> whole = exported_sound(show.path(), "1");
  const std::vector<float> parts = exported_sound(show.path(), "4");
  ASSERT_GT(whole.size(), static_cast<std::size_t>(45 * 48'000));
  ASSERT_EQ(parts.size(), whole.size());
  // One encoder given the same samples makes the same packets: the sound
  // differs only where a fresh encoder took over.
  EXPECT_NE(parts, whole) << "the sound was not cut: the songs no longer end in a silence";
  // Each second that sounds is the same music: what differs is the
  // encoders' own rounding, far below the music.
  constexpr std::size_t kSecond = 48'000;
  int loud_seconds = 0;
  for (std::size_t at = 0; at + kSecond <= whole.size(); at += kSecond) {
    const double music = energy(whole, at, at + kSecond);
    if (music < 1e-3 * kSecond * 1e-3) continue;
    ++loud_seconds;
    std::vector<float> difference(kSecond);
    for (std::size_t i = 0; i < kSecond; ++i) difference[i] = parts[at + i] - whole[at + i];
    EXPECT_LT(energy(difference, 0, kSecond), 0.05 * music) << "at " << at / kSecond << " s";
  }
  EXPECT_GT(loud_seconds, 40);
}

}  // namespace
