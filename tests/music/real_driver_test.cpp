/*
 * Plays songs through the show's own code on a machine with the resident FM driver loaded, and
 * checks their length, pitch, marker reports, pausing and the playing of whole song files. Songs
 * go into the show's buffer, the driver is found, and play_song or the single driver calls run
 * inside the machine. Length is measured in machine ticks around the call, and sound is taken by a
 * sink that is hooked to the timeline only while the song plays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fmdrv/music_bytes.h"
#include "fmdrv/sound_measures.h"
#include "machine/pc/pc.h"
#include "music/song_in_buffer.h"
#include "program/drivers/fm_link.h"
#include "program/music/playback.h"
#include "program/music/song_capacity.h"
#include "support/corpus.h"
#include "support/machine_fixture.h"

using fm_testing::MusicBytes;
using playback_testing::SongLayout;

namespace {

// The show's side against the real resident driver.
class WithRealDriver : public ::testing::Test {
 protected:
  WithRealDriver() : m_(spec()) {}
  // Static because it runs in the constructor's initializer, before m_ exists.
  static testing_support::MachineSpec spec() {
    testing_support::MachineSpec s;
    s.fm_driver = true;
    return s;
  }
  testing_support::MachineFixture m_;
};

TEST_F(WithRealDriver, SongLastsItsDelaysAtItsClockRate) {
  SongLayout song;
  song.ticks_per_second = 120;
  song.instruments = {fm_testing::sine_instrument()};
  // The first number of each event is its delay after the one before: 0 + 0 + 120 + 30 + 90 = 240.
  song.music.program(0, 0, 0).on(0, 0, 60).off(120, 0, 60).on(30, 1, 64).end(90);  // 240 ticks: 2 s
  machine::Ticks took = 0;
  const auto end = m_.run([&] {
    SongImage& image = playback_testing::put_song(song);
    // The ASSERT leaves the lambda only; took then stays 0 and the check of the length fails as
    // well.
    ASSERT_EQ(fm_find_driver(), 0x80);
    const machine::Ticks start = m_.pc().timeline().now();
    play_song(image);
    took = m_.pc().timeline().now() - start;
  });
  EXPECT_FALSE(end.has_value());
  // The rate of 120 gives a divisor of 9943, so the song lasts 240 * 9943 = 2,386,320 machine
  // ticks. The tolerance is a single tick of the song.
  EXPECT_NEAR(static_cast<double>(took), 240.0 * 9943, 9943);
}

TEST_F(WithRealDriver, PlaySongSoundsA4At440Hz) {
  SongLayout song;
  song.instruments = {fm_testing::sine_instrument()};
  // Key 69 is A4 in MIDI numbering, so 440 Hz is expected.
  song.music.on(0, 0, 69).end(48);
  fm_testing::CaptureSink sink;
  m_.run([&] {
    SongImage& image = playback_testing::put_song(song);
    fm_find_driver();
    m_.pc().timeline().set_sink(&sink);
    play_song(image);
    // The sink is a local of this test and goes away before the machine does, so the timeline must
    // let go of it here.
    m_.pc().timeline().set_sink(nullptr);
  });
  ASSERT_GT(sink.samples.size(), 10000u);
  // The start of the note is left out so that its attack does not blur the pitch. The check for
  // more than 10,000 samples keeps this offset inside the vector.
  const std::vector<float> steady(sink.samples.begin() + 2000, sink.samples.end());
  EXPECT_NEAR(fm_testing::spectral_peak(steady, 300, 600, 0.5), 440.0, 4.4);
}

TEST_F(WithRealDriver, MarkerIsReportedOnceThenFFh) {
  m_.run([&] {
    SongLayout song;
    // Controller 66h puts its value, 7, into the status byte. It falls due after 5 ticks, and the
    // wait of 10 ticks below goes past it while the song, 200 ticks longer, still plays.
    song.music.control(5, 0, 0x66, 7).end(200);
    SongImage& image = playback_testing::put_song(song);
    fm_find_driver();
    fm_reset();
    fm_set_clock_divisor(12429);
    // The index counts 16-bit words from one, hence half the byte offset plus 1: byte 128 is word
    // 65.
    fm_play_music(image.word_address(song.music_offset / 2 + 1));
    EXPECT_EQ(fm_poll_status(), 1);
    m_.pc().let_time_pass(10 * 12429);
    EXPECT_EQ(fm_poll_status(), 7);
    // Reading the marker uses it up: the status goes back to FFh, playing with nothing to report,
    // and becomes 0 only once the music is stopped.
    EXPECT_EQ(fm_poll_status(), 0xFF);
    EXPECT_EQ(fm_poll_status(), 0xFF);
    fm_stop_music();
    EXPECT_EQ(fm_poll_status(), 0);
  });
}

TEST_F(WithRealDriver, PauseThenResumeFinishesTheSong) {
  SongLayout song;
  song.music.on(0, 0, 60).end(96);  // 1 s
  machine::Ticks took = 0;
  m_.run([&] {
    SongImage& image = playback_testing::put_song(song);
    fm_find_driver();
    m_.pc().keyboard().schedule(m_.pc().timeline().now() + machine::milliseconds(300), 'p');
    // Paused from 0.3 s to 2.3 s, the song of one second takes 3 s in all. A pause that let the
    // music run on would end it after 1 s.
    m_.pc().keyboard().schedule(m_.pc().timeline().now() + machine::milliseconds(2300), 'c');
    const machine::Ticks start = m_.pc().timeline().now();
    play_song(image);
    took = m_.pc().timeline().now() - start;
  });
  EXPECT_NEAR(machine::ticks_to_seconds(took), 3.0, 0.03);
}

std::vector<std::uint8_t> corpus_file(const std::string& name) {
  const std::filesystem::path p = testing_support::corpus_dir() / name;
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the test below takes as a reason to
  // skip and not as a failure.
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusSong : public WithRealDriver, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusSong, PlaysToItsEnd) {
  const auto bytes = corpus_file(GetParam());
  if (bytes.empty()) GTEST_SKIP() << "no corpus song " << GetParam();
  // The whole file goes into the show's song buffer, so its size is checked before put_file is
  // called.
  ASSERT_LE(bytes.size(), kSongCapacity);
  // A limit of 1800 s of machine time: a song that never ends stops the machine, and the check on
  // end then fails with the reason.
  m_.pc().set_time_limit(machine::seconds_to_ticks(1800));
  fm_testing::CaptureSink sink;
  machine::Ticks took = 0;
  const auto end = m_.run([&] {
    SongImage& image = playback_testing::put_file(bytes);
    fm_find_driver();
    m_.pc().timeline().set_sink(&sink);
    const machine::Ticks start = m_.pc().timeline().now();
    play_song(image);
    took = m_.pc().timeline().now() - start;
    m_.pc().timeline().set_sink(nullptr);
  });
  ASSERT_FALSE(end.has_value()) << end->reason();
  EXPECT_GT(machine::ticks_to_seconds(took), 5.0);
  EXPECT_GT(fm_testing::rms(sink.samples), 0.001) << "it makes sound";
  for (float x : sink.samples) ASSERT_TRUE(std::isfinite(x));
}

// GoogleTest does not allow a dot in a test name, so the files get names of their own. A further
// file needs its own branch here, since two tests may not share a name.
INSTANTIATE_TEST_SUITE_P(Files, CorpusSong, ::testing::Values("2.CMF", "michaeld.cmf"),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           return p.param == "2.CMF" ? std::string("song_2") : std::string("michaeld");
                         });

}  // namespace
