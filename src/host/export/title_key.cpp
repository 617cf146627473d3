#include "host/export/title_key.h"

#include <memory>

namespace host {

void leave_title_after(const machine::HostFace& face, machine::Ticks delay) {
  auto typed = std::make_shared<bool>(false);
  const machine::KeyCode space = *machine::Keyboard::from_name("space");
  face.keyboard().on_found_empty([face, delay, typed, space] {
    if (*typed) return;
    *typed = true;
    face.keyboard().schedule(face.timeline().now() + delay, space);
  });
}

}  // namespace host
