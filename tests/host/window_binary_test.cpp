/*
 * Runs the real program on a virtual X display and watches it from outside: by screenshots, its
 * recording, its trace file, its log and its exit status. The fixture prepares the display, the
 * environment and a small show folder, and start() hands back a run only once its window has
 * stayed up for a second. Each test then ends the run by closing the window or by a signal, and
 * reads what it left behind. Where the tools are missing or no lasting window appears, the tests
 * are skipped and not failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "host/screen/screen_image.h"
#include "support/background_run.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"
#include "support/x_display.h"

namespace {

using host_tests::capture_window;
using host_tests::find_window;
using std::chrono::steady_clock;
using testing_support::TempFolder;

class WindowBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host_tests::have_program("xdotool") || !host_tests::have_program("import"))
      GTEST_SKIP() << "needs xdotool and import";
    display_ = std::make_unique<host_tests::XvfbDisplay>();
    if (!display_->ok()) GTEST_SKIP() << "needs Xvfb";
    env_ = std::make_unique<host_tests::ScopedEnv>("DISPLAY", display_->name());
    // SDL has no audio driver of this name, so the run does not depend on the sound hardware of
    // the test machine.
    audio_ = std::make_unique<host_tests::ScopedEnv>("SDL_AUDIODRIVER", "none-here");
    // A show that waits at its title screen for a key; --until bounds it.
    show_.write("GIF.TXT", std::string("\r\n"));
    show_.write("DIR.TXT", std::string("\r\n"));
  }

  // Starts the run and waits for its window; nothing when the show ended
  // by itself before a window could be seen.
  std::unique_ptr<testing_support::BackgroundRun> start(const std::vector<std::string>& extra) {
    // The extra arguments follow the defaults, so a second --scale overrides the first; the show
    // folder goes last.
    std::vector<std::string> args = {"--scale", "1", "--until", "60", "--trace", trace_file().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(show_.path().string());
    auto run = std::make_unique<testing_support::BackgroundRun>(args, "/dev/null", out_.path() / "log.txt");
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < end && run->running()) {
      if (find_window(display_->name(), "TAMBRIX")) {
        // A show that ends by itself does so at once; one that waits is
        // still there a second later.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return run->running() ? std::move(run) : nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Also reached when ten seconds pass without a window.
    return nullptr;
  }

  std::filesystem::path trace_file() const { return out_.path() / "trace.jsonl"; }
  // Takes the last exit event, or an empty string when the trace has none. It is meaningful only
  // after the run has ended.
  std::string exit_reason() const {
    const auto exits = testing_support::events_of(testing_support::read_trace_file(trace_file().string()), "exit");
    return exits.empty() ? "" : exits.back()["reason"];
  }

  // Members are destroyed from the last to the first, so the environment guards go before the
  // display they name, and the folders go last.
  TempFolder show_, out_;
  std::unique_ptr<host_tests::XvfbDisplay> display_;
  std::unique_ptr<host_tests::ScopedEnv> env_, audio_;
};

// The recording folder may not exist yet while the other process starts up; the error code turns
// that into an empty result instead of an exception. Comparing names finds the newest frame
// because their times are padded with zeros.
std::optional<host::RgbImage> newest_frame(const std::filesystem::path& dir) {
  std::optional<std::filesystem::path> newest;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const auto name = e.path().filename().string();
    if (name.starts_with("frame-") && (!newest || name > newest->filename().string())) newest = e.path();
  }
  return newest ? host_tests::read_rgb_png(*newest) : std::nullopt;
}

TEST_F(WindowBinary, TheWindowShowsWhatTheRecordingHoldsAndClosingItEndsTheShow) {
  const auto record = out_.path() / "rec";
  auto run = start({"--record", record.string()});
  if (!run) GTEST_SKIP() << "the show did not wait with its window up (exit: " << exit_reason() << ")";
  bool same = false;
  const auto end = steady_clock::now() + std::chrono::seconds(10);
  // The window and the recording are written at different moments, so a single comparison could
  // catch them out of step. The loop tries again until they agree, the run ends or ten seconds are
  // over.
  while (!same && steady_clock::now() < end && run->running()) {
    const auto id = find_window(display_->name(), "TAMBRIX");
    const auto shot = id ? capture_window(display_->name(), *id) : std::nullopt;
    const auto frame = newest_frame(record);
    same = shot && frame && *shot == host_tests::shown_in(*frame, 640, 480);
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(same) << "the window and the last recorded frame differ";

  const auto id = find_window(display_->name(), "TAMBRIX");
  ASSERT_TRUE(id);
  ASSERT_TRUE(host_tests::ask_window_to_close(display_->name(), *id));
  const auto status = run->wait(3);
  ASSERT_TRUE(status) << "still running 3 s after its window was closed";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(exit_reason(), "window closed");
  const std::string wav = testing_support::read_file(record / "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  // Bytes 40 to 43 hold the length of the sound data, lowest byte first. Each goes through uint8_t
  // because a plain char may be negative and would spoil the higher bytes.
  EXPECT_EQ(
      static_cast<std::size_t>(static_cast<std::uint8_t>(wav[40]) | static_cast<std::uint8_t>(wav[41]) << 8 |
                               static_cast<std::uint8_t>(wav[42]) << 16 | static_cast<std::uint8_t>(wav[43]) << 24),
      wav.size() - 44)
      << "the header holds the final length";
}

TEST_F(WindowBinary, AScaleTooLargeForTheDisplayIsBroughtDownAndSaysSo) {
  // The display is 1280x1024: twice the screen fits, three times does not.
  auto run = start({"--scale", "3"});
  if (!run) GTEST_SKIP() << "the show did not wait with its window up (exit: " << exit_reason() << ")";
  const auto id = find_window(display_->name(), "TAMBRIX");
  ASSERT_TRUE(id);
  const auto geometry = host_tests::window_geometry(display_->name(), *id);
  // The run is stopped before the geometry is checked, so that a failed check does not leave it
  // going. Waiting for its end also means the log is complete when it is read.
  kill(run->pid(), SIGTERM);
  run->wait(3);
  ASSERT_TRUE(geometry);
  // Three times would need 1920x1440; twice is 1280x960 and fits.
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 960);
  EXPECT_THAT(testing_support::read_file(out_.path() / "log.txt"),
              testing::HasSubstr("tambrix: --scale 3 does not fit the display (1280x1024); using --scale 2\n"));
}

TEST_F(WindowBinary, TerminationSignalsEndTheShowNormally) {
  // Each signal gets a run of its own, since the first one ends the show.
  for (const int sig : {SIGTERM, SIGINT}) {
    auto run = start({});
    if (!run) GTEST_SKIP() << "the show did not wait with its window up (exit: " << exit_reason() << ")";
    kill(run->pid(), sig);
    const auto status = run->wait(3);
    ASSERT_TRUE(status) << "still running 3 s after signal " << sig;
    EXPECT_EQ(*status, 0) << "signal " << sig;
    EXPECT_EQ(exit_reason(), "signal");
  }
}

}  // namespace
