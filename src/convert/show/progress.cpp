#include "convert/show/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace convert::show {
namespace {

constexpr int bar_cells = 24;
// The bar stays on one line of an 80-column terminal.
constexpr std::size_t name_room = 28;

}  // namespace

Progress::Progress(std::ostream& out, bool terminal, std::size_t total)
    : out_(out), terminal_(terminal), total_(total), start_(std::chrono::steady_clock::now()) {}

std::string Progress::clock_text(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

void Progress::begun(const std::string& name) {
  const std::lock_guard lock(mutex_);
  working_.push_back(name);
  if (terminal_) draw_bar();
}

void Progress::done(const std::string& line, const std::string& begun_name) {
  const std::lock_guard lock(mutex_);
  ++finished_;
  if (const auto it = std::find(working_.begin(), working_.end(), begun_name); it != working_.end()) working_.erase(it);
  if (terminal_) clear_bar();
  out_ << line << '\n';
  if (terminal_ && finished_ < total_) draw_bar();
  out_.flush();
}

void Progress::finish() {
  const std::lock_guard lock(mutex_);
  if (terminal_) clear_bar();
  out_.flush();
}

void Progress::clear_bar() {
  if (!bar_shown_) return;
  out_ << "\r\x1b[K";
  bar_shown_ = false;
}

void Progress::draw_bar() {
  clear_bar();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const int filled = total_ == 0 ? bar_cells : static_cast<int>(bar_cells * finished_ / total_);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(bar_cells - filled), '.');
  out_ << '[' << bar << "] " << finished_ << '/' << total_;
  if (!working_.empty()) {
    const std::string& oldest = working_.front();
    out_ << "  " << (oldest.size() > name_room ? oldest.substr(0, name_room - 3) + "..." : oldest);
    if (working_.size() > 1) out_ << " +" << working_.size() - 1;
  }
  if (finished_ > 0)
    out_ << "  " << clock_text(elapsed / static_cast<double>(finished_) * static_cast<double>(total_ - finished_))
         << " left";
  out_.flush();
  bar_shown_ = true;
}

}  // namespace convert::show
