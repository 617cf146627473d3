#include "host/idle_end.h"

#include <cstdio>
#include <memory>

namespace host {

namespace {
constexpr machine::Ticks kIdleLimit = 3600 * machine::kTicksPerSecond;
}  // namespace

void end_when_no_key_can_come(const machine::HostFace& face) {
  auto idle_since = std::make_shared<machine::Ticks>(0);
  face.timeline().on_wait_done([face, idle_since] {
    const machine::Ticks now = face.timeline().now();
    if (face.keyboard().waiting() > 0 || face.keyboard().has_scheduled() || face.timeline().busy()) {
      *idle_since = now;
      return;
    }
    if (now - *idle_since < kIdleLimit) return;
    std::fprintf(
        stderr,
        "tambrix: an hour of machine time with nothing playing and no key, and none is scripted (--keys); ending\n");
    face.end(machine::ExitStatus::time_limit, "no key can come");
  });
}

}  // namespace host
