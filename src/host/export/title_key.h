#pragma once

#include "machine/pc/clock.h"

namespace machine {
class Pc;
}

namespace host {

// An export without scripted keys leaves the title screen by itself: the
// first time the show looks for a key and finds none (at the title screen,
// once the greeting has been spoken), Space is typed `delay` later.
void leave_title_after(machine::Pc& pc, machine::Ticks delay);

}  // namespace host
