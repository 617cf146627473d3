#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace convert::show {

// Tells how the work goes: one line per file done and, on a terminal, a bar
// under them (files done of all, the file longest in work and how many
// more are, time left), redrawn in place. Elsewhere (a pipe, a log) only the lines. Callable from any
// thread.
class Progress {
 public:
  Progress(std::ostream& out, bool terminal, std::size_t total);
  void begun(const std::string& name);
  // A file done: its line, and its name where it was begun.
  void done(const std::string& line, const std::string& begun_name = "");
  // Clears the bar; the summary follows.
  void finish();

  // "0:07", "1:02:03"
  static std::string clock_text(double seconds);

 private:
  void draw_bar();
  void clear_bar();

  std::mutex mutex_;
  std::ostream& out_;
  bool terminal_;
  std::size_t total_, finished_ = 0;
  std::vector<std::string> working_;  // in the order they were begun
  std::chrono::steady_clock::time_point start_;
  bool bar_shown_ = false;
};

}  // namespace convert::show
