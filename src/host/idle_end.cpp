#include "host/idle_end.h"

#include <cstdio>
#include <memory>

#include "machine/pc/pc.h"

namespace host {

namespace {
constexpr machine::Ticks kIdleLimit = 3600 * machine::kTicksPerSecond;
}  // namespace

void end_when_no_key_can_come(machine::Pc& pc) {
  auto idle_since = std::make_shared<machine::Ticks>(0);
  pc.timeline().on_wait_done([&pc, idle_since] {
    const machine::Ticks now = pc.timeline().now();
    if (pc.keyboard().waiting() > 0 || pc.keyboard().has_scheduled() || pc.timeline().busy()) {
      *idle_since = now;
      return;
    }
    if (now - *idle_since < kIdleLimit) return;
    std::fprintf(
        stderr,
        "tambrix: an hour of machine time with nothing playing and no key, and none is scripted (--keys); ending\n");
    pc.end(machine::ExitStatus::time_limit, "no key can come");
  });
}

}  // namespace host
