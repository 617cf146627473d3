#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The tambrix binary started in the background, as a person starts it: its
// standard input from `input` (a terminal, /dev/null), its standard output
// and error into `log`. Killed when it is still running at the end.
class BackgroundRun {
 public:
  BackgroundRun(const std::vector<std::string>& args, const std::filesystem::path& input,
                const std::filesystem::path& log);
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once the process has ended within `seconds` (-1 for a
  // signal), and in `took` how long the wait lasted.
  std::optional<int> wait(double seconds, double* took = nullptr);

 private:
  std::optional<int> poll();

  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace testing_support
