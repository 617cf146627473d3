// The window host ended while a song plays: by the window's close, by the
// window destroyed under it by another client, by SIGINT, SIGTERM and
// SIGHUP, each on machine time, and the window's close once more on the
// wall clock. Each time the process is gone soon after (sound device,
// program thread and all), with exit status 0 and the reason in its trace,
// its recording finished, and the terminal it ran on is as it was. The time each end took is
// recorded (scripts/valgrind reports it against its target); the bound
// here only guards against a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/background_run.h"
#include "support/long_show.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using testing_support::TempFolder;

// A pseudo-terminal for the show's standard input, as a user's shell gives it.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_name_ = name;
    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  const std::string& name() const { return slave_name_; }
  std::optional<termios> settings() const {
    termios t{};
    if (tcgetattr(slave_, &t) != 0) return std::nullopt;
    return t;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string slave_name_;
};

bool same(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool song_started(const fs::path& trace) {
  for (const auto& e : testing_support::events_of(testing_support::read_trace_so_far(trace.string()), "fm")) {
    if (e["fn"] == "6") return true;
  }
  return false;
}

std::string exit_reason(const fs::path& trace) {
  const auto exits = testing_support::events_of(testing_support::read_trace_so_far(trace.string()), "exit");
  return exits.empty() ? "" : exits.back()["reason"];
}

enum class Ending { window_close, window_destroyed, sigint, sigterm, sighup };

struct EndCase {
  Ending how;
  const char* name;
  const char* reason;
};

// How machine time moves: as fast as the machine renders it (SDL's file
// device taking each buffer at once), or at the pace of a real device.
enum class Pace { machine, real_time };

class WindowEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host_tests::have_program("xdotool")) GTEST_SKIP() << "needs xdotool";
    display_ = std::make_unique<host_tests::XvfbDisplay>();
    if (!display_->ok()) GTEST_SKIP() << "needs Xvfb";
    if (!terminal_.ok()) GTEST_SKIP() << "no pseudo-terminal";
    env_ = std::make_unique<host_tests::ScopedEnv>("DISPLAY", display_->name());
    audio_ = std::make_unique<host_tests::ScopedEnv>("SDL_AUDIODRIVER", "disk");
    audio_file_ = std::make_unique<host_tests::ScopedEnv>("SDL_DISKAUDIOFILE", (out_.path() / "sound.raw").string());
    // Long enough that a song still plays when the end comes, even on
    // machine time (about a hundred times the wall clock's pace).
    testing_support::write_long_show(show_, kSongSeconds);
  }

  // Starts the show, waits for its song and ends it as `c` says.
  void end_during_a_song(const EndCase& c, Pace pace);

  static constexpr int kSongSeconds = 900;

  std::unique_ptr<host_tests::XvfbDisplay> display_;
  std::unique_ptr<host_tests::ScopedEnv> env_, audio_, audio_file_;
  Terminal terminal_;
  TempFolder show_, out_;
};

void WindowEnd::end_during_a_song(const EndCase& c, Pace pace) {
  SCOPED_TRACE(c.name);
  // SDL's file device waits a buffer's length between buffers unless told otherwise.
  std::optional<host_tests::ScopedEnv> delay;
  if (pace == Pace::machine) delay.emplace("SDL_DISKAUDIODELAY", "0");
  const std::string tag = std::to_string(static_cast<int>(c.how)) + (pace == Pace::machine ? "m" : "r");
  const fs::path trace = out_.path() / ("trace-" + tag);
  const fs::path sound = out_.path() / "sound.raw";
  fs::remove(sound);
  const auto before = terminal_.settings();
  ASSERT_TRUE(before);
  const fs::path record = out_.path() / ("rec-" + tag);
  testing_support::BackgroundRun run({"--scale", "1", "--until", std::to_string(2 * kSongSeconds), "--keys", "0:space",
                                      "--trace", trace.string(), "--record", record.string(), show_.path().string()},
                                     terminal_.name(), out_.path() / "log.txt");
  ASSERT_GT(run.pid(), 0);

  const auto deadline = steady_clock::now() + std::chrono::seconds(30);
  while (run.running() && !song_started(trace) && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(run.running()) << "ended before its song: " << exit_reason(trace) << "\n"
                             << testing_support::read_file(out_.path() / "log.txt");
  ASSERT_TRUE(song_started(trace)) << "no song within 30 s";
  // Let the song sound for a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto sound_before = fs::exists(sound) ? fs::file_size(sound) : 0;

  const auto asked = steady_clock::now();
  switch (c.how) {
    case Ending::window_close: {
      const auto id = host_tests::find_window(display_->name(), "TAMBRIX");
      ASSERT_TRUE(id);
      ASSERT_TRUE(host_tests::ask_window_to_close(display_->name(), *id));
      break;
    }
    case Ending::window_destroyed: {
      const auto id = host_tests::find_window(display_->name(), "TAMBRIX");
      ASSERT_TRUE(id);
      host_tests::run_on_display(display_->name(), "xdotool windowclose " + *id);
      break;
    }
    case Ending::sigint:
      kill(run.pid(), SIGINT);
      break;
    case Ending::sigterm:
      kill(run.pid(), SIGTERM);
      break;
    case Ending::sighup:
      kill(run.pid(), SIGHUP);
      break;
  }
  double waited = 0;
  const auto status = run.wait(5, &waited);
  const double took = std::chrono::duration<double>(steady_clock::now() - asked).count();
  ASSERT_TRUE(status) << "still running 5 s after the " << c.name;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(exit_reason(trace), c.reason);
  EXPECT_GT(sound_before, 0u) << "the song made no sound to stop";
  // The recording was finished: its WAV header holds the final length.
  const std::string wav = testing_support::read_file(record / "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  std::uint32_t data_bytes = 0;
  for (int i = 3; i >= 0; --i)
    data_bytes = data_bytes << 8 | static_cast<std::uint8_t>(wav[static_cast<std::size_t>(40 + i)]);
  EXPECT_EQ(data_bytes, wav.size() - 44);
  EXPECT_GT(data_bytes, 0u);
  const auto after = terminal_.settings();
  ASSERT_TRUE(after);
  EXPECT_TRUE(same(*before, *after)) << "the terminal's settings changed";
  RecordProperty("end_ms_" + tag, std::to_string(static_cast<int>(took * 1000)));
  std::printf("[ end      ] %s during a song (%s): process gone after %.1f ms\n", c.name,
              pace == Pace::machine ? "machine time" : "real time", took * 1000);
  // Each run's recording holds the sound of its whole run: keep the folder small.
  fs::remove_all(record);
}

TEST_F(WindowEnd, EveryEndDuringASongIsPromptAndClean) {
  const std::vector<EndCase> cases = {
      {Ending::window_close, "window close", "window closed"},
      // Destroyed under the show by another client, as xdotool windowclose does.
      {Ending::window_destroyed, "window destroyed", "window closed"},
      {Ending::sigint, "SIGINT", "signal"},
      {Ending::sigterm, "SIGTERM", "signal"},
      // The terminal it was started from closed.
      {Ending::sighup, "SIGHUP", "signal"},
  };
  for (const EndCase& c : cases) end_during_a_song(c, Pace::machine);
}

// Once on the wall clock: the sound device takes the sound at the pace of a
// real one, as a user's does, and the window shows each screen at its time.
TEST_F(WindowEnd, ClosingTheWindowOnTheWallClockIsPromptAndClean) {
  end_during_a_song({Ending::window_close, "window close", "window closed"}, Pace::real_time);
}

}  // namespace
