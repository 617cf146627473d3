#pragma once

#include "machine/host_face.h"

namespace host {

// An export without scripted keys leaves the title screen by itself: the
// first time the show looks for a key and finds none (at the title screen,
// once the greeting has been spoken), Space is typed `delay` later.
void leave_title_after(const machine::HostFace& face, machine::Ticks delay);

}  // namespace host
