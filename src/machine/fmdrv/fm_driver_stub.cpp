// Placeholder until the driver lands: a machine without an FM driver.
#include "machine/fmdrv/fm_driver.h"

namespace machine::fmdrv {
std::unique_ptr<Resident> install_fm_driver(Pc&) { return nullptr; }
}  // namespace machine::fmdrv
