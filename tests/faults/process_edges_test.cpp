// The process at its edges: what the system around the show can do to it.
// Standard output into a closed pipe, a sound server it must not call, stop
// signals on a headless run, a disk that fills under the recording or the
// trace, outputs that cannot be written at all, a display that does not
// answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/little_endian.h"
#include "support/long_show.h"
#include "support/spawn.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::events_of;
using testing_support::read_file;
using testing_support::spawn_tambrix;
using testing_support::Spawned;
using testing_support::Start;
using testing_support::TempFolder;

const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";

std::string exit_reason(const fs::path& trace) {
  const auto exits = events_of(testing_support::read_trace_file(trace.string()), "exit");
  return exits.empty() ? "" : exits.back()["reason"];
}

// `tambrix ... | head -1`: the reader has gone before the show writes. The
// console lines go nowhere, and the show ends as it would have ended.
TEST(ProcessEdges, StandardOutputIntoAClosedPipeIsNoReasonToDie) {
  TempFolder out;
  TempFolder empty;  // no GIF.TXT: "File not found" printed, status 1
  // The demo with a missing song first: its open's failure is printed, and
  // the show goes on to the demo's first song.
  TempFolder missing_song;
  fs::copy(kDemo, missing_song.path(), fs::copy_options::recursive);
  missing_song.write("DIR.TXT", "NOSONG   CMF      2048 01-02-93  10:20a\r\n" + read_file(kDemo / "DIR.TXT"));
  struct Case {
    fs::path folder;
    std::vector<std::string> keys;
    int status;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {empty.path(), {}, 1, "File not found"},
      {missing_song.path(), {"--keys", "0:space,3:s"}, 0, "stop key"},
  };
  for (const Case& c : cases) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[0]);
    const fs::path trace = out.path() / "trace.jsonl";
    std::vector<std::string> args = {"--headless", "--trace", trace.string()};
    args.insert(args.end(), c.keys.begin(), c.keys.end());
    args.push_back(c.folder.string());
    Spawned run = spawn_tambrix(args, out.path() / "err.txt", {.out_fd = pipe_fds[1]});
    close(pipe_fds[1]);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.wait_status(60), c.status) << read_file(out.path() / "err.txt");
    EXPECT_EQ(exit_reason(trace), c.reason);
  }
}

// The voice synthesises into the driver's buffers and nothing else: a run
// (headless here; the voice is the same in the window) never calls a sound
// server, even where one listens.
TEST(ProcessEdges, TheVoiceOpensNoSoundDevice) {
  TempFolder out;
  const fs::path socket_path = out.path() / "native";
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.string().size(), sizeof addr.sun_path);
  std::copy_n(socket_path.c_str(), socket_path.string().size(), addr.sun_path);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(server, 8), 0);

  const fs::path trace = out.path() / "trace.jsonl";
  Spawned run = spawn_tambrix({"--headless", "--keys", "0:space,3:s", "--trace", trace.string(), kDemo.string()},
                              out.path() / "err.txt",
                              {.env = {"PULSE_SERVER=unix:" + socket_path.string(), "HOME=/nonexistent"}});
  ASSERT_GT(run.pid, 0);
  EXPECT_EQ(run.wait_status(60), 0);
  EXPECT_FALSE(events_of(testing_support::read_trace_file(trace.string()), "speak").empty()) << "nothing spoken";
  const int client = accept(server, nullptr, nullptr);
  EXPECT_LT(client, 0) << "the sound server was called";
  if (client >= 0) close(client);
  close(server);
  EXPECT_EQ(read_file(out.path() / "err.txt"), "");
}

// A WAV file's length fields against its size: its header must say what the
// file holds, whatever ended the writing.
void expect_finished_wav(const fs::path& file) {
  const std::string wav = read_file(file);
  ASSERT_GE(wav.size(), 44u) << file;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(testing_support::le32(wav, 4), wav.size() - 8) << file;
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(testing_support::le32(wav, 40), wav.size() - 44) << file;
  EXPECT_EQ(wav.size() % 2, 0u) << "half a sample at the end";
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) found.push_back(line);
    start = end + 1;
  }
  return found;
}

bool song_started(const fs::path& trace) {
  for (const auto& e : events_of(testing_support::read_trace_file(trace.string()), "fm")) {
    if (e["fn"] == "6") return true;
  }
  return false;
}

// Ctrl+C, SIGTERM or the terminal's close during a headless recording (what
// scripts/run does without a display): the show ends, the recording and the
// trace are finished, and the process exits as the window does on a signal.
TEST(ProcessEdges, StopSignalsEndAHeadlessRecordingCleanly) {
  TempFolder show, out;
  testing_support::write_long_show(show, 3600);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path trace = out.path() / ("trace-" + std::to_string(sig));
    const fs::path record = out.path() / ("rec-" + std::to_string(sig));
    Spawned run = spawn_tambrix({"--headless", "--keys", "0:space", "--trace", trace.string(), "--record",
                                 record.string(), show.path().string()},
                                out.path() / "err.txt");
    ASSERT_GT(run.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!song_started(trace) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(song_started(trace)) << "no song within 30 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(run.pid, sig);
    EXPECT_EQ(run.wait_status(10), 0) << read_file(out.path() / "err.txt");
    EXPECT_EQ(exit_reason(trace), "signal");
    expect_finished_wav(record / "sound.wav");
    EXPECT_GT(fs::file_size(record / "sound.wav"), 44u + 49'716u) << "less than the title's second of sound";
  }
}

// A disk that fills while the show records (a file-size limit stands in for
// it): one line names the file and the cause, the WAV keeps a header that
// matches the samples that reached it, no frame is left half written, and
// the exit status says that the recording failed.
TEST(ProcessEdges, AFullDiskStopsTheRecordingAndSaysSo) {
  TempFolder show;
  testing_support::write_long_show(show, 4);
  struct Case {
    long max_bytes;
    std::string failing;  // the file whose write failed
  };
  // The first frame of this show is some 4 KB; the sound 100 KB a second.
  const std::vector<Case> cases = {{200'000, "sound.wav"}, {3'000, "frame-000000.000.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    TempFolder out;
    const fs::path record = out.path() / "rec";
    Spawned run = spawn_tambrix({"--headless", "--keys", "0:space", "--record", record.string(), show.path().string()},
                                out.path() / "err.txt", {.max_file_bytes = c.max_bytes});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.wait_status(60), 4);
    const std::string err = read_file(out.path() / "err.txt");
    const auto lines = lines_with(err, "recording stopped");
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_NE(lines[0].find((record / c.failing).string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("File too large"), std::string::npos) << lines[0];
    expect_finished_wav(record / "sound.wav");
    for (const auto& e : fs::directory_iterator(record)) {
      if (e.path().extension() != ".png") continue;
      const std::string png = read_file(e.path());
      EXPECT_TRUE(png.size() > 12 && png.substr(png.size() - 8, 4) == "IEND") << e.path() << " is cut short";
    }
  }
}

// A trace that cannot be written as the show runs is said once, and the
// exit status says so; the show itself goes on to its end.
TEST(ProcessEdges, ATraceThatCannotBeWrittenIsReported) {
  TempFolder out;
  Spawned run = spawn_tambrix({"--headless", "--keys", "0:space,2:s", "--trace", "/dev/full", kDemo.string()},
                              out.path() / "err");
  ASSERT_GT(run.pid, 0);
  EXPECT_EQ(run.wait_status(60), 4);
  const std::string err = read_file(out.path() / "err");
  const auto lines = lines_with(err, "trace stopped");
  ASSERT_EQ(lines.size(), 1u) << err;
  EXPECT_NE(lines[0].find("/dev/full: No space left on device"), std::string::npos) << lines[0];
}

// A --record folder or a --trace file that cannot be written is refused
// before the show starts, both alike: status 2 and a line that says why.
TEST(ProcessEdges, OutputsThatCannotBeWrittenAreRefusedBeforeTheShow) {
  TempFolder out;
  out.write("plain-file", std::string("x"));
  const std::string file = (out.path() / "plain-file").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--record", file},
      {"--record", file + "/rec"},
      {"--record", "/proc/version/rec"},
      {"--trace", out.path().string()},
      {"--trace", file + "/trace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " " + c[1]);
    std::vector<std::string> args = {"--headless", "--keys", "0:space"};
    args.insert(args.end(), c.begin(), c.end());
    args.push_back(kDemo.string());
    const fs::path stdout_file = out.path() / "out";
    const int out_fd = ::open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Spawned run = spawn_tambrix(args, out.path() / "err", {.out_fd = out_fd});
    close(out_fd);
    EXPECT_EQ(run.wait_status(30), 2);
    const std::string err = read_file(out.path() / "err");
    EXPECT_NE(err.find(c[0] == "--record" ? "cannot record" : "cannot write the trace"), std::string::npos) << err;
    EXPECT_EQ(read_file(stdout_file), "") << "the show started";
  }
  EXPECT_EQ(read_file(out.path() / "plain-file"), "x");
}

#ifdef TAMBRIX_HAVE_SDL
// A DISPLAY where no X server answers: SDL would fall back to a video driver
// without a screen and show the show where nobody can see or close it. It is
// no display: said so, and the show runs headless. Asked for by name, that
// driver is the user's to have.
TEST(ProcessEdges, ADisplayThatDoesNotAnswerIsNoDisplay) {
  int number = 77;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
         fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
    ++number;
  }
  TempFolder out;
  const std::string display = "DISPLAY=:" + std::to_string(number);
  const fs::path trace = out.path() / "trace";
  {
    Spawned run =
        spawn_tambrix({"--keys", "0:space,2:s", "--trace", trace.string(), kDemo.string()}, out.path() / "err",
                      {.env = {display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR="}});
    EXPECT_EQ(run.wait_status(60), 0);
    EXPECT_EQ(exit_reason(trace), "stop key");
    const std::string err = read_file(out.path() / "err");
    EXPECT_EQ(lines_with(err, "running headless").size(), 1u) << err;
    EXPECT_NE(err.find(display), std::string::npos) << err;
    EXPECT_TRUE(lines_with(err, "XDG_RUNTIME_DIR").empty()) << "no library's stray line: " << err;
  }
  {
    Spawned run =
        spawn_tambrix({"--until", "0.3", "--trace", trace.string(), kDemo.string()}, out.path() / "err",
                      {.env = {display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}});
    EXPECT_EQ(run.wait_status(60), 3);
    const std::string err = read_file(out.path() / "err");
    EXPECT_TRUE(lines_with(err, "running headless").empty()) << err;
  }
}
#endif

}  // namespace
