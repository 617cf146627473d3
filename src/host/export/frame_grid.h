#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/host_face.h"

namespace host {

// Frames a second as a fraction: the VGA's 59.94 Hz is 60000/1001.
struct FrameRate {
  int num = 60000;
  int den = 1001;

  double hz() const { return static_cast<double>(num) / static_cast<double>(den); }
  bool operator==(const FrameRate&) const = default;
};

// --fps: a whole number of frames a second from 1 to 240, or one of the
// rates that run 1000/1001 slow (23.976, 29.97, 59.94).
std::optional<FrameRate> parse_frame_rate(const std::string& text);

// The video's frames on machine time: frame k shows the screen as it stands
// at k * den / num seconds. Exact on machine ticks, for any length of show.
class FrameGrid {
 public:
  explicit FrameGrid(FrameRate rate) : rate_(rate) {}

  FrameRate rate() const { return rate_; }
  // The first frame whose time is at or after tick t (t >= 0).
  std::int64_t first_at_or_after(machine::Ticks t) const;
  // The machine time of frame k, rounded down to a tick.
  machine::Ticks tick_of(std::int64_t frame) const;
  double seconds_of(std::int64_t frame) const;
  // How many frames a stretch of this many seconds holds, at least one.
  std::int64_t frames_in(double seconds) const;

 private:
  FrameRate rate_;
};

}  // namespace host
