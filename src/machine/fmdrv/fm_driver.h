#pragma once

#include <memory>

#include "machine/pc/resident.h"

namespace machine {
class Pc;
}

namespace machine::fmdrv {

// Installs the resident FM music driver into the machine, on the vector
// that the machine's settings give (80h by default), with "FMDRV" 00h at
// offset 0103h of its segment.
std::unique_ptr<Resident> install_fm_driver(Pc& pc);

}  // namespace machine::fmdrv
