// The export's parts on their own: the frame grid on machine time, the kinds
// of file, the picture's place in the video and the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/export/converted_pictures.h"
#include "host/export/export_format.h"
#include "host/export/export_progress.h"
#include "host/export/frame_grid.h"
#include "host/export/picture_converter.h"
#include "host/export/screen_snapshot.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameGrid, EveryFrameIsTheFirstAtOrAfterItsOwnTimeEvenHoursIn) {
  for (const host::FrameRate rate : {host::FrameRate{60000, 1001}, host::FrameRate{30, 1}, host::FrameRate{1, 1}}) {
    const host::FrameGrid grid(rate);
    for (const std::int64_t k : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{59}, std::int64_t{60},
                                 std::int64_t{1001}, std::int64_t{215'784}, std::int64_t{10'000'000}}) {
      const machine::Ticks t = grid.tick_of(k);
      // tick_of rounds down, to within the tick before the frame's time.
      EXPECT_EQ(grid.first_at_or_after(t), k) << k;
      EXPECT_EQ(grid.first_at_or_after(t + 1), k + 1) << k;
      EXPECT_NEAR(grid.seconds_of(k), static_cast<double>(k) * rate.den / rate.num, 1e-9 * static_cast<double>(k + 1));
    }
  }
  // Frame 2 of the 59.94 Hz grid is at 33.367 ms: a change made at 33.333 ms shows in it.
  const host::FrameGrid vga({60000, 1001});
  EXPECT_EQ(vga.first_at_or_after(machine::milliseconds(33) + 400), 2);
  EXPECT_EQ(vga.first_at_or_after(0), 0);
}

TEST(FrameGrid, RatesAreWholeNumbersOrTheSlowNtscOnes) {
  struct Case {
    const char* text;
    std::optional<host::FrameRate> rate;
  };
  for (const Case& c : {Case{"59.94", host::FrameRate{60000, 1001}}, Case{"29.97", host::FrameRate{30000, 1001}},
                        Case{"23.976", host::FrameRate{24000, 1001}}, Case{"30", host::FrameRate{30, 1}},
                        Case{"1", host::FrameRate{1, 1}}, Case{"240", host::FrameRate{240, 1}}, Case{"0", std::nullopt},
                        Case{"241", std::nullopt}, Case{"25.5", std::nullopt}, Case{"-30", std::nullopt},
                        Case{"", std::nullopt}, Case{"30fps", std::nullopt}}) {
    EXPECT_EQ(host::parse_frame_rate(c.text), c.rate) << c.text;
  }
}

TEST(ExportFormat, TheExtensionChoosesTheContainerAndItsCodecs) {
  struct Case {
    const char* file;
    const char* audio;
    const char* muxer;  // nullptr: refused
    const char* video_encoder;
    const char* audio_encoder;
  };
  const std::vector<Case> cases = {
      {"show.mp4", "", "mp4", "libx264", "aac"},
      {"SHOW.MP4", "", "mp4", "libx264", "aac"},
      {"a/b.c/show.mkv", "", "matroska", "libx264", "flac"},
      {"show.mkv", "aac", "matroska", "libx264", "aac"},
      {"show.webm", "", "webm", "libvpx-vp9", "libopus"},
      {"show.webm", "opus", "webm", "libvpx-vp9", "libopus"},
      {"show.mp4", "flac", nullptr, "", ""},
      {"show.webm", "aac", nullptr, "", ""},
      {"show.mkv", "opus", nullptr, "", ""},
      {"show.avi", "", nullptr, "", ""},
      {"show", "", nullptr, "", ""},
      {"show.mp4.part", "", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto f = host::export_format_for(c.file, c.audio, error);
    if (c.muxer == nullptr) {
      EXPECT_FALSE(f) << c.file << " " << c.audio;
      EXPECT_FALSE(error.empty()) << c.file;
      continue;
    }
    ASSERT_TRUE(f) << c.file << ": " << error;
    EXPECT_STREQ(f->muxer, c.muxer) << c.file;
    EXPECT_STREQ(f->video->encoder, c.video_encoder) << c.file;
    EXPECT_STREQ(f->audio->encoder, c.audio_encoder) << c.file;
    EXPECT_TRUE(host::format_available(*f, error)) << c.file << ": " << error;
  }
  // Every row of the table, not only each extension's default, names what this FFmpeg has.
  for (const host::ExportFormat& f : host::export_formats()) {
    std::string error;
    EXPECT_TRUE(host::format_available(f, error)) << f.extension << " " << f.audio->name << ": " << error;
  }
  // An FFmpeg built without one of them says which is missing.
  const host::Codec h264 = {"h264", "H.264", "libx264", 0, {}, false, 0};
  const host::Codec aac = {"aac", "AAC", "aac", 64'000, {}, false, 0};
  const host::Codec no_video = {"h264", "H.264", "no-such-video-encoder", 0, {}, false, 0};
  const host::Codec no_audio = {"aac", "AAC", "no-such-audio-encoder", 0, {}, false, 0};
  for (host::ExportFormat f :
       {host::ExportFormat{".mp4", "mp4", {}, &no_video, &aac}, host::ExportFormat{".mp4", "mp4", {}, &h264, &no_audio},
        host::ExportFormat{".mp4", "no-such-muxer", {}, &h264, &aac}}) {
    std::string error;
    EXPECT_FALSE(host::format_available(f, error));
    EXPECT_NE(error.find("this system's FFmpeg"), std::string::npos) << error;
  }
}

host::RgbImage flat_screen(int w, int h) {
  host::RgbImage img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.rgb.push_back(static_cast<std::uint8_t>(x));
      img.rgb.push_back(static_cast<std::uint8_t>(y));
      img.rgb.push_back(200);
    }
  }
  return img;
}

TEST(PictureConverter, ScreensAreScaledByWholePixelsAndCentred) {
  struct Case {
    int out_w, out_h, screen_w, screen_h;
    int x, y, factor;  // where the screen lands, and how big its pixels are
  };
  for (const Case& c : {Case{640, 480, 640, 480, 0, 0, 1}, Case{1280, 960, 640, 480, 0, 0, 2},
                        Case{640, 480, 640, 400, 0, 40, 1}, Case{1280, 960, 640, 400, 0, 80, 2}}) {
    host::PictureConverter converter(c.out_w, c.out_h, AV_PIX_FMT_YUV420P);
    const host::RgbImage screen = flat_screen(c.screen_w, c.screen_h);
    converter.compose(screen);
    const host::RgbImage& canvas = converter.canvas();
    ASSERT_EQ(canvas.width, c.out_w);
    ASSERT_EQ(canvas.height, c.out_h);
    auto at = [&](int x, int y) {
      const auto i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(c.out_w) + static_cast<std::size_t>(x)) * 3;
      return std::array<int, 3>{canvas.rgb[i], canvas.rgb[i + 1], canvas.rgb[i + 2]};
    };
    if (c.y > 0) {
      EXPECT_EQ(at(5, c.y - 1), (std::array<int, 3>{0, 0, 0})) << "black above";
      EXPECT_EQ(at(5, c.out_h - c.y), (std::array<int, 3>{0, 0, 0})) << "black below";
    }
    for (const auto& [sx, sy] : {std::pair{0, 0}, std::pair{7, 3}, std::pair{c.screen_w - 1, c.screen_h - 1}}) {
      for (int d = 0; d < c.factor; ++d) {
        EXPECT_EQ(at(c.x + sx * c.factor + d, c.y + sy * c.factor + d), (std::array<int, 3>{sx & 0xFF, sy & 0xFF, 200}))
            << c.out_w << "x" << c.out_h << " from " << c.screen_w << "x" << c.screen_h << " at " << sx << "," << sy;
      }
    }
  }
}

TEST(Progress, TheShowsLengthIsGuessedFromItsSongsAndWhatWentBetweenThem) {
  const std::vector<host::PlannedSong> plan = {{"A.CMF", 60.0}, {"B.CMF", 30.0}, {"C.CMF", 10.0}};
  host::ProgressState s;
  // Before any song: the songs and a guessed 8 s around each, 4 s after the last.
  EXPECT_DOUBLE_EQ(*host::estimated_length(s, plan), 100 + 3 * 8 + 4);
  s.machine_seconds = 10;
  s.song_starts = {10};
  EXPECT_DOUBLE_EQ(*host::estimated_length(s, plan), 10 + 60 + 40 + 2 * 8 + 4);
  // A took 60 s and 6 s went by around B: 6 s around each song from now on.
  s.machine_seconds = 80;
  s.song_starts = {10, 76};
  EXPECT_DOUBLE_EQ(*host::estimated_length(s, plan), 80 + 26 + 10 + 6 + 3);
  // Past a song's length (a song that runs on), none of it is left.
  s.machine_seconds = 120;
  EXPECT_DOUBLE_EQ(*host::estimated_length(s, plan), 120 + 0 + 10 + 6 + 3);
  EXPECT_FALSE(host::estimated_length(s, {{"A.CMF", 60.0}, {"X.CMF", std::nullopt}})) << "a song of unknown length";
  EXPECT_FALSE(host::estimated_length(s, {})) << "no song list";
}

TEST(Progress, TheBarAndTheLineSayWhereTheExportStands) {
  const std::vector<host::PlannedSong> plan = {{"A.CMF", 60.0}, {"B.CMF", 30.0}};
  host::ProgressState s;
  s.machine_seconds = 70;
  s.wall_seconds = 2;
  s.song_starts = {10, 68};
  s.song = "B.CMF";
  // 70 s done of 70 + 28 + 0 (around songs: 68 - 10 - 60 < 0) = 98 s.
  EXPECT_EQ(host::progress_bar(s, plan), "[##############------] 71%  1:10 / 1:38  song 2/2 B.CMF  35x  0:00 left");
  EXPECT_EQ(host::progress_line(s, plan), "tambrix: export at 1:10 of about 1:38: song 2/2 B.CMF (35x real time)");
  // Ended whole, the bar is full at the show's own length, though the
  // guess was longer.
  s.ended = true;
  EXPECT_EQ(host::progress_bar(s, plan), "[####################] 100%  1:10 / 1:10  song 2/2 B.CMF  35x");
  s.ended = false;
  s.song_starts.clear();
  s.song.clear();
  EXPECT_EQ(host::progress_bar(s, {}), "1:10 of the show  title  35x");
  EXPECT_EQ(host::clock_text(3723.9), "1:02:03");
  EXPECT_EQ(host::clock_text(59.99), "0:59");
}

// Where the sound is rendered in parts: how many so far, once a second song
// has cut it; a show of one song, that it is not cut at all.
TEST(Progress, TheBarSaysIntoHowManyPartsTheSoundIsCut) {
  host::ProgressState s;
  s.machine_seconds = 70;
  s.wall_seconds = 2;
  s.song_starts = {10};
  s.song = "A.CMF";
  struct Case {
    std::vector<host::PlannedSong> plan;
    int parts;
    const char* bar_ends;
  };
  const std::vector<host::PlannedSong> two = {{"A.CMF", std::nullopt}, {"B.CMF", std::nullopt}};
  const std::vector<host::PlannedSong> one = {{"A.CMF", std::nullopt}};
  for (const Case& c :
       {Case{two, 0, "song 1/2 A.CMF  35x"}, Case{two, 2, "song 1/2 A.CMF  35x"},
        Case{two, 3, "song 1/2 A.CMF  sound in 3 parts  35x"},
        Case{one, 2, "song 1/1 A.CMF  sound not cut: one song, no point between songs to cut it at  35x"}}) {
    s.sound_parts = c.parts;
    const std::string bar = host::progress_bar(s, c.plan);
    EXPECT_TRUE(bar.ends_with(c.bar_ends)) << bar;
  }
}

// A fade of many steps converted on four threads, with room for only a few
// screens: every picture comes out, in order, each with its own step's
// brightness, and nothing after the end.
TEST(ConvertedPictures, ScreensConvertedOnThreadsComeOutInOrder) {
  machine::Vga vga;
  vga.graphics = true;
  vga.set_default_dac();
  std::fill(vga.frame.begin(), vga.frame.end(), std::uint8_t{1});
  constexpr int kSteps = 64;
  host::ConvertedPictures pictures(64, 48, AV_PIX_FMT_YUV420P, 4, 3 * vga.frame.size(), 8);
  std::thread machine([&] {
    std::optional<host::ScreenSnapshot> before;
    for (int step = 0; step < kSteps; ++step) {
      for (std::size_t c = 0; c < 3; ++c) vga.dac[3 + c] = static_cast<std::uint8_t>(step);
      auto shot = std::make_shared<host::ScreenSnapshot>(host::snapshot_of(vga, before ? &*before : nullptr));
      const std::size_t bytes = shot->bytes_beyond(before ? &*before : nullptr);
      before = *shot;
      pictures.push(10 * step, std::move(shot), bytes);
    }
    pictures.push_end(10 * kSteps);
  });
  int last_luma = -1;
  for (int step = 0; step < kSteps; ++step) {
    auto p = pictures.pop();
    ASSERT_TRUE(p && p->picture && !p->end) << step;
    EXPECT_EQ(p->frame, 10 * step);
    const int luma = p->picture->data[0][0];
    EXPECT_GT(luma, last_luma) << "step " << step << " came out of order";
    last_luma = luma;
  }
  const auto end = pictures.pop();
  ASSERT_TRUE(end && end->end);
  EXPECT_EQ(end->frame, 10 * kSteps);
  EXPECT_FALSE(pictures.pop());
  machine.join();
}

TEST(ScreenSnapshot, AFadeSharesTheFrameBufferAndOnlyAVisibleChangeCounts) {
  machine::Vga vga;
  vga.graphics = true;
  vga.set_default_dac();
  vga.frame[1234] = 7;
  const host::ScreenSnapshot first = host::snapshot_of(vga, nullptr);
  EXPECT_GT(first.bytes_beyond(nullptr), vga.frame.size());

  vga.dac[7 * 3] = 10;  // a colour-table write
  const host::ScreenSnapshot faded = host::snapshot_of(vga, &first);
  EXPECT_EQ(faded.frame, first.frame) << "the same frame buffer, shared";
  EXPECT_LT(faded.bytes_beyond(&first), 8192u);
  EXPECT_FALSE(faded.shows_the_same_as(first));
  vga.dac[9 * 3] = 10;  // a colour no pixel uses
  EXPECT_TRUE(host::snapshot_of(vga, &faded).shows_the_same_as(faded));

  vga.frame[1234] = 8;  // a drawing
  const host::ScreenSnapshot drawn = host::snapshot_of(vga, &faded);
  EXPECT_NE(drawn.frame, faded.frame);
  EXPECT_FALSE(drawn.shows_the_same_as(faded));
  EXPECT_TRUE(host::snapshot_of(vga, &drawn).shows_the_same_as(drawn)) << "nothing changed";

  // With refresh off the screen is black whatever the card holds, as it is
  // with every colour it uses black.
  vga.refresh_on = false;
  const host::ScreenSnapshot off = host::snapshot_of(vga, &drawn);
  EXPECT_FALSE(off.shows_the_same_as(drawn));
  vga.refresh_on = true;
  const std::array<std::uint8_t, 768> dac = vga.dac;
  vga.dac.fill(0);
  EXPECT_TRUE(host::snapshot_of(vga, &off).shows_the_same_as(off));
  vga.dac = dac;

  // What it draws is what the card would draw.
  host::RgbImage from_snapshot, from_card;
  host::render_screen(drawn.parts(), from_snapshot);
  host::render_screen(vga, from_card);
  EXPECT_EQ(from_snapshot, from_card);
}

}  // namespace
