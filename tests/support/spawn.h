#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A started binary, killed when it is still running at the end.
struct Spawned {
  Spawned() = default;
  Spawned(Spawned&& other) noexcept : pid(other.pid) { other.pid = -1; }
  Spawned& operator=(Spawned&&) = delete;

  pid_t pid = -1;
  // The exit status once it ended within `seconds` (-signal when a signal
  // ended it); killed after that.
  int wait_status(double seconds);
  ~Spawned();
};

// How the binary is started: its environment added to ours, where its
// standard output goes, and the largest file it may write (RLIMIT_FSIZE,
// with SIGXFSZ ignored, so that a write past it fails as on a full disk).
struct Start {
  std::vector<std::string> env = {};
  int out_fd = -1;  // -1: /dev/null
  long max_file_bytes = -1;
};

// The tambrix binary started with standard input from /dev/null and
// standard error into `err`.
Spawned spawn_tambrix(const std::vector<std::string>& args, const std::filesystem::path& err, const Start& start = {});

}  // namespace testing_support
