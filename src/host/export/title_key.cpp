#include "host/export/title_key.h"

#include <memory>

#include "machine/pc/pc.h"

namespace host {

void leave_title_after(machine::Pc& pc, machine::Ticks delay) {
  auto typed = std::make_shared<bool>(false);
  const machine::KeyCode space = *machine::Keyboard::from_name("space");
  pc.keyboard().on_found_empty([&pc, delay, typed, space] {
    if (*typed) return;
    *typed = true;
    pc.keyboard().schedule(pc.timeline().now() + delay, space);
  });
}

}  // namespace host
