#pragma once

#include "machine/pc/pc.h"
#include "machine/pc/timeline.h"

namespace host {

// The program's waits sleep until whatever drives machine time (the sound
// device's callback, or the wall clock) has brought it to the target, or
// until the host asks the machine to stop.
class WallClockPacer : public machine::Pacer {
 public:
  explicit WallClockPacer(machine::Pc& pc) : pc_(pc) {}

  void wait_until(machine::Timeline& timeline, machine::Ticks target) override {
    timeline.block_until([&] { return timeline.now() >= target || pc_.stop_requested(); });
  }

 private:
  machine::Pc& pc_;
};

}  // namespace host
