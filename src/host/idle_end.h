#pragma once

#include "machine/host_face.h"

namespace host {

// Nobody sits at a machine that runs on machine time alone (headless, or
// exporting): once no scripted key is left, an hour of machine time in
// which no key came and nothing played ends the run with status 3, so that
// a show waiting for a key (the title screen, a paused song) cannot hang
// the process.
void end_when_no_key_can_come(const machine::HostFace& face);

}  // namespace host
