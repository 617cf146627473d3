#pragma once

#include <functional>
#include <utility>

#include "machine/host_face.h"

namespace host {

// The program's waits sleep until whatever drives machine time (the sound
// device's callback, or the wall clock) has rendered up to the target, or
// until the host asks the machine to stop. `before_wait`, when there is one,
// runs first with the program's time: the program has just done whatever it
// did before this wait.
class WallClockPacer : public machine::Pacer {
 public:
  explicit WallClockPacer(const machine::HostFace& machine, std::function<void(machine::Ticks)> before_wait = {})
      : machine_(machine), before_wait_(std::move(before_wait)) {}

  void wait_until(machine::Timeline& timeline, machine::Ticks target) override {
    if (before_wait_) before_wait_(timeline.now());
    if (timeline.rendered_until() >= target) return;
    timeline.block_until([&] { return timeline.rendered_until() >= target || machine_.stop_requested(); });
  }

 private:
  machine::HostFace machine_;
  std::function<void(machine::Ticks)> before_wait_;
};

}  // namespace host
