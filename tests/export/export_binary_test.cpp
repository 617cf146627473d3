// The export as a user runs it, over small shows built in code: the kinds of
// file and their settings, the title screen left by itself, what is refused
// before the show starts, a disk that fills on the way, and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/long_show.h"
#include "support/run_binary.h"
#include "support/spawn.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"
#include "support/two_song_show.h"
#include "support/video_reader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::events_of;
using testing_support::TempFolder;

// Everything in a folder but the show's own files: what the export left.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

double end_of(const testing_support::BinaryRun& run) {
  const auto exits = events_of(run.trace, "exit");
  return exits.empty() ? -1 : exits.back().t;
}

TEST(ExportBinary, EachKindOfFileHoldsItsCodecsAtItsSettings) {
  TempFolder show, out;
  testing_support::write_long_show(show, 2);
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::string video, audio;
    int width, height, rate_num, rate_den;
  };
  const std::vector<Case> cases = {
      {"a.mp4", {}, "h264", "aac", 640, 480, 60000, 1001},
      {"b.mkv", {}, "h264", "flac", 640, 480, 60000, 1001},
      {"c.mkv", {"--audio", "aac"}, "h264", "aac", 640, 480, 60000, 1001},
      {"d.webm", {}, "vp9", "opus", 640, 480, 60000, 1001},
      {"e.MP4", {"--fps", "30", "--scale", "2"}, "h264", "aac", 1280, 960, 30, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--export", (out.path() / c.file).string(), "--title-seconds", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = testing_support::run_tambrix(show.path(), args);
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    std::string error;
    const auto v = testing_support::read_video(out.path() / c.file, {}, error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->video_codec, c.video) << c.file;
    EXPECT_EQ(v->audio_codec, c.audio) << c.file;
    EXPECT_EQ(v->width, c.width) << c.file;
    EXPECT_EQ(v->height, c.height) << c.file;
    // Matroska keeps its times in milliseconds.
    EXPECT_NEAR(static_cast<double>(v->rate_num) / v->rate_den, static_cast<double>(c.rate_num) / c.rate_den, 0.01)
        << c.file;
    EXPECT_EQ(v->audio_rate, 48000) << c.file;
    EXPECT_GT(end_of(run), 2) << c.file;
    EXPECT_NEAR(v->video_seconds, end_of(run), 0.1) << c.file;
    EXPECT_NEAR(v->audio_seconds, end_of(run), 0.1) << c.file;
  }
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"a.mp4", "b.mkv", "c.mkv", "d.webm", "e.MP4"}));
}

// Every kind of file holds a chapter for the title screen and one a song,
// from where the song's picture begins to fade in (the screen is turned on
// under it), named as the show announces it; the last ends with the video.
TEST(ExportBinary, EachSongIsAChapterFromItsPictureOnNamedAsAnnounced) {
  TempFolder show, out;
  testing_support::write_two_song_show(show);
  for (const std::string file : {"a.mp4", "b.mkv", "c.webm"}) {
    const auto run = testing_support::run_tambrix(show.path(), {"--export", (out.path() / file).string(), "--quiet"});
    ASSERT_EQ(run.status, 0) << file << ": " << run.err;
    // Where each song's picture fades in: the screen turned on after it is drawn.
    std::vector<double> fade_ins;
    bool drawn = false;
    for (const auto& e : run.trace) {
      if (e.ev == "gif" && e["name"] != "PLAY.IMG") drawn = true;
      if (e.ev == "screen" && e["on"] == "true" && drawn) {
        fade_ins.push_back(e.t);
        drawn = false;
      }
    }
    ASSERT_EQ(fade_ins.size(), 2u) << file;
    std::string error;
    const auto v = testing_support::read_video(out.path() / file, {}, error);
    ASSERT_TRUE(v) << error;
    ASSERT_EQ(v->chapters.size(), 3u) << file;
    const std::vector<std::string> titles = {"Title screen", "1. First Song - Somebody", "2. TWO"};
    const std::vector<double> starts = {0, fade_ins[0], fade_ins[1]};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(v->chapters[i].title, titles[i]) << file;
      EXPECT_NEAR(v->chapters[i].start, starts[i], 0.002) << file << " " << titles[i];
      const double end = i + 1 < 3 ? starts[i + 1] : v->video_seconds;
      EXPECT_NEAR(v->chapters[i].end, end, 0.02) << file << " " << titles[i];
    }
  }
}

// The text screen (here the start-up check's message) sits at its own size
// in the middle of the 640x480 picture, black above and below.
TEST(ExportBinary, TheTextScreenSitsInTheMiddleOfThePicture) {
  TempFolder show, out;
  testing_support::write_long_show(show, 1);
  const fs::path file = out.path() / "text.mp4";
  const auto run = testing_support::run_tambrix(show.path(), {"--export", file.string(), "--no-vga"});
  EXPECT_EQ(run.status, 1) << "the start-up check ends the show: " << run.err;
  EXPECT_NE(run.err.find("the show ended on a failure after 0:00; " + file.string() + " shows it"), std::string::npos)
      << run.err;
  std::string error;
  const auto v = testing_support::read_video(file, {0.0}, error);
  ASSERT_TRUE(v) << error;
  ASSERT_EQ(v->shown.size(), 1u);
  const auto& p = v->shown[0];
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  auto brightest_in_rows = [&](int from, int to) {
    int brightest = 0;
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < 640 * 3; ++x)
        brightest = std::max<int>(brightest, p.rgb[static_cast<std::size_t>(y * 640 * 3 + x)]);
    }
    return brightest;
  };
  EXPECT_LT(brightest_in_rows(0, 38), 24) << "black above the text screen";
  EXPECT_LT(brightest_in_rows(442, 480), 24) << "black below it";
  EXPECT_GT(brightest_in_rows(40, 56), 120) << "the message on the text screen's first row";
}

// A show that fails at the start never replaces a video already there: its
// failure clip goes beside it.
TEST(ExportBinary, AShowThatFailsLeavesAnOlderVideoAndWritesItsClipBeside) {
  TempFolder show, out;
  testing_support::write_long_show(show, 1);
  const fs::path file = out.write("show.mp4", "an older video");
  const auto run = testing_support::run_tambrix(show.path(), {"--export", file.string(), "--no-vga"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(out.read("show.mp4"), "an older video");
  const fs::path clip = out.path() / "show-failed.mp4";
  EXPECT_NE(run.err.find(file.string() + " is kept as it was, and " + clip.string() + " shows the show"),
            std::string::npos)
      << run.err;
  std::string error;
  EXPECT_TRUE(testing_support::read_video(clip, {0.0}, error)) << error;
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"show-failed.mp4", "show.mp4"}));
}

// Without --keys the title screen is left a set time after the greeting;
// with --keys only the keys given are typed.
TEST(ExportBinary, TheTitleScreenIsLeftSecondsAfterTheGreeting) {
  TempFolder show, out;
  testing_support::write_long_show(show, 1);
  auto first_key = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--export", (out.path() / "t.mp4").string(), "--until", "12"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = testing_support::run_tambrix(show.path(), args);
    const auto keys = events_of(run.trace, "key");
    const auto speech = events_of(run.trace, "speak");
    EXPECT_FALSE(speech.empty());
    EXPECT_EQ(keys.size(), 1u);
    return keys.empty() || speech.empty() ? -1.0 : keys.front().t - speech.front().t;
  };
  const double after_one = first_key({"--title-seconds", "1"});
  const double after_three = first_key({"--title-seconds", "3"});
  const double by_default = first_key({});
  EXPECT_GT(after_one, 1) << "the greeting takes some time";
  EXPECT_NEAR(after_three - after_one, 2, 0.01);
  EXPECT_NEAR(by_default - after_one, 3, 0.01) << "4 s by default";
  EXPECT_NEAR(first_key({"--keys", "5:space"}), 5 - 0.0333, 0.01) << "the greeting starts as the title shows";
}

TEST(ExportBinary, WhatCannotBeMadeIsRefusedBeforeTheShowStarts) {
  TempFolder show, out;
  testing_support::write_long_show(show, 1);
  const std::string file = (out.path() / "show.mp4").string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--export", (out.path() / "show.avi").string()}, "must end in .mp4"},
      {{"--export", (out.path() / "show").string()}, "must end in .mp4"},
      {{"--export", out.path().string() + "/folder.mp4"}, "is a folder"},
      {{"--export", (out.path() / "missing" / "show.mp4").string()}, "No such file or directory"},
      {{"--export", (out.path() / "plain.txt" / "show.mp4").string()}, "Not a directory"},
      {{"--export", (out.path() / "fifo.mp4").string()}, "is a FIFO, not a file"},
      {{"--export", (out.path() / "link.mp4").string()}, "is a link"},
      {{"--export", (out.path() / "show.mkv").string(), "--audio", "opus"}, "flac or aac, not opus"},
      {{"--export", file, "--audio", "flac"}, "aac, not flac"},
      {{"--export", file, "--audio", "mp3"}, "choose aac, flac or opus"},
      {{"--export", file, "--fps", "0"}, "--fps: bad value"},
      {{"--export", file, "--fps", "25.5"}, "--fps: bad value"},
      {{"--export", file, "--scale", "5"}, "at most 4"},
      {{"--export", file, "--record", out.path().string()}, "cannot go together"},
      {{"--export", file, "--keys", "0:space", "--title-seconds", "2"}, "without --keys"},
      {{"--fps", "30"}, "--fps goes with --export"},
      {{"--title-seconds", "2"}, "--title-seconds goes with --export"},
  };
  fs::create_directory(out.path() / "folder.mp4");
  out.write("plain.txt", "not a folder");
  ASSERT_EQ(::mkfifo((out.path() / "fifo.mp4").c_str(), 0644), 0);
  fs::create_symlink(out.path() / "plain.txt", out.path() / "link.mp4");
  for (const Case& c : cases) {
    const auto run = testing_support::run_tambrix(show.path(), c.args);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.says << ": " << run.err;
    EXPECT_TRUE(events_of(run.trace, "open").empty()) << c.says << ": the show did not start";
  }
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"fifo.mp4", "folder.mp4", "link.mp4", "plain.txt"}))
      << "nothing left behind";
  EXPECT_TRUE(fs::is_fifo(out.path() / "fifo.mp4"));
  EXPECT_EQ(out.read("plain.txt"), "not a folder");
}

// A disk that fills on the way: one line, status 4, and neither the final
// file nor the temporary one left.
TEST(ExportBinary, AFullDiskOnTheWayLeavesNoHalfFile) {
  TempFolder show, out;
  testing_support::write_long_show(show, 20);
  const fs::path file = out.path() / "show.mp4";
  auto run = testing_support::spawn_tambrix({"--export", file.string(), "--title-seconds", "0", show.path().string()},
                                            out.path() / "err.txt", {.max_file_bytes = 150'000});
  EXPECT_EQ(run.wait_status(120), 4);
  const std::string err = testing_support::read_file(out.path() / "err.txt");
  EXPECT_NE(err.find("export failed"), std::string::npos) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  EXPECT_NE(err.find(file.string() + " was not written"), std::string::npos) << err;
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"err.txt"}));
}

void ctrl_c_leaves_a_playable_file(const char* jobs, int seconds) {
  TempFolder show, out;
  testing_support::write_long_show(show, seconds);
  const fs::path file = out.path() / "show.mkv";
  auto run = testing_support::spawn_tambrix(
      {"--export", file.string(), "--jobs", jobs, "--title-seconds", "0", show.path().string()},
      out.path() / "err.txt");
  // Until the video has grown a little: the show is under way.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto written = [&] {
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(out.path())) {
      if (e.path().filename().string().rfind("show.mkv.part", 0) == 0) bytes += e.file_size();
    }
    return bytes;
  };
  while (written() < 200'000 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(kill(run.pid, SIGINT), 0);
  EXPECT_EQ(run.wait_status(60), 0);
  const std::string err = testing_support::read_file(out.path() / "err.txt");
  EXPECT_NE(err.find("stopped by a signal; " + file.string() + " holds the show's first"), std::string::npos) << err;
  std::string error;
  const auto v = testing_support::read_video(file, {}, error);
  ASSERT_TRUE(v) << error;
  EXPECT_GT(v->video_seconds, 5);
  EXPECT_LT(v->video_seconds, seconds);
  EXPECT_NEAR(v->audio_seconds, v->video_seconds, 0.1);
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"err.txt", "show.mkv"}));
}

// Ctrl+C while the show runs: it stops there, and the video of what was
// made so far is under the final name, whole. With the chip on threads of
// its own the machine runs up to 11 minutes ahead of the sound written, so
// that show is longer.
TEST(ExportBinary, CtrlCLeavesAPlayableFileOfWhatWasMade) {
  for (const auto& [jobs, seconds] : {std::pair{"1", 600}, std::pair{"4", 1500}}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    ctrl_c_leaves_a_playable_file(jobs, seconds);
  }
}

// The show's binary hands --export to the export's binary beside it; where
// that is missing, it says so and exports nothing.
TEST(ExportBinary, WithoutTheExportsBinaryBesideItTheShowSaysSoAndStops) {
  TempFolder show, alone;
  testing_support::write_long_show(show, 2);
  const fs::path binary = alone.path() / "tambrix";
  fs::copy_file(TAMBRIX_BINARY, binary);
  const fs::path file = alone.path() / "show.mp4";
  const auto run = testing_support::run_program(binary.string(), {"--export", file.string(), show.path().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot export: " + (alone.path() / "tambrix-export").string() + " cannot be run"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
