#pragma once

#include <memory>

#include "machine/pc/resident.h"

namespace machine {
class Pc;
}

namespace machine::talker {

// Installs the resident speech driver: a handler on INT 2Fh that answers
// AX = FBFBh with the address of its data block.
std::unique_ptr<Resident> install_talker(Pc& pc);

}  // namespace machine::talker
