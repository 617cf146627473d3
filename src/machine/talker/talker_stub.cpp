// Placeholder until the driver lands: a machine without a speech driver.
#include "machine/talker/talker.h"

namespace machine::talker {
std::unique_ptr<Resident> install_talker(Pc&) { return nullptr; }
}  // namespace machine::talker
