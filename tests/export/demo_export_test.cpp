// The demo show exported as a user exports it (`tambrix --export show.mp4
// build/demo`), read back as a player reads it: its streams, its length, its
// pictures against the golden screens, and its sync against the machine's
// trace, measured on the decoded file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/image_compare.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"
#include "support/video_reader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::events_of;
using testing_support::TraceEvent;

const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";
const fs::path kGolden = TAMBRIX_GOLDEN_DIR;
constexpr double kFramePeriod = 1001.0 / 60000.0;

struct Exported {
  testing_support::TempFolder folder;
  testing_support::BinaryRun run;
  std::optional<testing_support::DecodedVideo> video;
  std::string error;
  double end = 0;         // the machine time at which the show ended
  double first_song = 0;  // when its first song's music started
};

// The demo exported as a user exports it, its trace, and the file read back
// with the title screen and the first song's screen taken out.
void export_demo(Exported& e) {
  const fs::path file = e.folder.path() / "show.mp4";
  e.run = testing_support::run_tambrix(kDemo, {"--export", file.string()});
  const auto exits = events_of(e.run.trace, "exit");
  if (!exits.empty()) e.end = exits.back().t;
  for (const auto& f : events_of(e.run.trace, "fm")) {
    if (f["fn"] == "6") {
      e.first_song = f.t;
      break;
    }
  }
  // The title screen, and the first song's screen a while after its music began.
  e.video = testing_support::read_video(file, {1.0, e.first_song + 2.0}, e.error);
}

void check_streams_and_length(const Exported& e) {
  const auto& v = *e.video;
  EXPECT_NE(v.container.find("mp4"), std::string::npos) << v.container;
  EXPECT_EQ(v.video_codec, "h264");
  EXPECT_EQ(v.audio_codec, "aac");
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 480);
  EXPECT_EQ(v.audio_rate, 48000);
  EXPECT_EQ(v.rate_num * 1001, v.rate_den * 60000) << v.rate_num << "/" << v.rate_den;
  EXPECT_GT(e.end, 60) << "the whole show, every song";
  EXPECT_NEAR(v.duration, e.end, 0.1);
  EXPECT_NEAR(v.video_seconds, e.end, 0.1);
  EXPECT_NEAR(v.audio_seconds, e.end, 0.1);
}

void check_golden_screens(const Exported& e) {
  struct Case {
    const char* golden;
    std::size_t shown;
  };
  for (const Case c : {Case{"title_screen.png", 0}, Case{"first_song.png", 1}}) {
    const auto golden = testing_support::read_png(kGolden / c.golden);
    ASSERT_TRUE(golden) << c.golden;
    const double db = testing_support::psnr(e.video->shown[c.shown], *golden);
    std::printf("%s: %.1f dB\n", c.golden, db);
    EXPECT_GT(db, 28) << c.golden;
  }
}

// The first loud sample from `from` on. The announcement before a song
// fades out to silence some tens of milliseconds before its music starts.
std::size_t first_note_after(const testing_support::DecodedVideo& v, double from) {
  constexpr float kLoud = 0.05f;
  auto i = static_cast<std::size_t>(std::max(0.0, from * v.audio_rate));
  while (i < v.audio.size() && std::fabs(v.audio[i]) < kLoud) ++i;
  return i;
}

// Each song's first note in the decoded sound, against the trace's time of
// the driver call that started the song's music: never before it, and
// within a frame after it (the driver's first tick and the note's attack).
void check_first_notes(const Exported& e) {
  const auto& v = *e.video;
  std::vector<double> offsets;
  for (const auto& f : events_of(e.run.trace, "fm")) {
    if (f["fn"] != "6") continue;
    const std::size_t onset = first_note_after(v, f.t - kFramePeriod);
    const double offset = static_cast<double>(onset) / v.audio_rate - f.t;
    offsets.push_back(offset);
    EXPECT_GE(offset, 0) << "song at " << f.t;
    EXPECT_LT(offset, kFramePeriod) << "song at " << f.t;
  }
  EXPECT_EQ(offsets.size(), 8u);
  if (!offsets.empty()) {
    std::printf("first notes: %+.1f to %+.1f ms after their songs' starts\n",
                *std::min_element(offsets.begin(), offsets.end()) * 1000,
                *std::max_element(offsets.begin(), offsets.end()) * 1000);
  }
}

// The first colour-table write of every fade, from the trace: the first that
// changes the colours with the screen on, after a pause in the writes or
// after the screen comes on.
std::vector<double> fade_starts(const std::vector<TraceEvent>& trace) {
  std::vector<double> starts;
  bool screen_on = true, waiting = false;
  double last_write = -1;
  std::string last_sum;
  for (const auto& e : trace) {
    if (e.ev == "screen") {
      screen_on = e["on"] == "true";
      // A fade in begins where the screen comes on again.
      if (screen_on) waiting = true;
    }
    if (e.ev != "palette") continue;
    if (last_write < 0 || e.t - last_write > 0.1) waiting = true;
    if (waiting && screen_on && e["sum"] != last_sum) {
      starts.push_back(e.t);
      waiting = false;
    }
    last_write = e.t;
    last_sum = e["sum"];
  }
  return starts;
}

// The library loads the colour table in two halves, a retrace apart, the
// trace's time being the second's: the first frame that shows a write is
// the first after its first half, up to a frame before the trace's time and
// never after it.
void check_fades(const Exported& e) {
  const auto& pictures = e.video->pictures;
  const auto starts = fade_starts(e.run.trace);
  std::vector<double> offsets;
  EXPECT_EQ(starts.size(), 16u) << "a fade in and a fade out for each of the eight songs";
  for (const double t : starts) {
    std::size_t i = 1;
    while (i < pictures.size() && pictures[i].t < t - 2 * kFramePeriod) ++i;
    // The encoder goes on refining a picture that stands still, each time it
    // is sent again; a change that shows stands out from what it did to the
    // picture that stood before the fade. A resend may also carry a real
    // change (the screen going dark just then): that is no refining.
    double refining = 0;
    for (std::size_t k = i - 1; k > 0 && pictures[k].t - pictures[k - 1].t > 0.5 && pictures[k].change < 1.0; --k) {
      refining = std::max(refining, pictures[k].change);
    }
    while (i < pictures.size() && pictures[i].change <= std::max(0.05, 2 * refining)) ++i;
    ASSERT_LT(i, pictures.size()) << "no picture shows the fade at " << t;
    const double offset = pictures[i].t - t;
    offsets.push_back(offset);
    EXPECT_LT(std::fabs(offset), kFramePeriod) << "fade at " << t;
    EXPECT_LE(offset, 0.001) << "fade at " << t;
  }
  if (!offsets.empty()) {
    std::printf("fades: first shown %+.1f to %+.1f ms from their first writes\n",
                *std::min_element(offsets.begin(), offsets.end()) * 1000,
                *std::max_element(offsets.begin(), offsets.end()) * 1000);
  }
}

// Every picture sits on the 59.94 Hz grid, and a picture that stands still
// is sent again each second.
void check_frame_grid(const Exported& e) {
  const auto& pictures = e.video->pictures;
  ASSERT_GT(pictures.size(), 100u);
  EXPECT_EQ(pictures.front().t, 0);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const double frame = pictures[i].t / kFramePeriod;
    EXPECT_NEAR(frame, std::round(frame), 1e-3) << pictures[i].t;
    if (i > 0) {
      EXPECT_LE(pictures[i].t - pictures[i - 1].t, 1.001 + 1e-6) << pictures[i].t;
    }
  }
}

// One export of the whole show, looked at in every way (it takes the show's
// whole machine time, so it is made once).
TEST(DemoExport, IsAStandardVideoOfTheWholeShowInSync) {
  if (!fs::exists(kDemo / "DIR.TXT")) GTEST_SKIP() << "the demo show is not built";
  Exported e;
  export_demo(e);
  ASSERT_EQ(e.run.status, 0) << e.run.err;
  ASSERT_TRUE(e.video) << e.error;
  {
    SCOPED_TRACE("an MP4 of H.264 and AAC, as long as the show");
    check_streams_and_length(e);
  }
  {
    SCOPED_TRACE("the title and the first song look as the golden screens");
    check_golden_screens(e);
  }
  {
    SCOPED_TRACE("every song's first note sounds within a frame of its start");
    check_first_notes(e);
  }
  {
    SCOPED_TRACE("every fade's first colour write shows within a frame");
    check_fades(e);
  }
  {
    SCOPED_TRACE("pictures on the frame grid, a still one sent again each second");
    check_frame_grid(e);
  }
}

}  // namespace
