#pragma once

#include <memory>
#include <string>

#include "host/headless/host.h"

namespace host {

// The window host: the screen in a window, the keyboard, the sound device.
// Nothing when no window can be opened, with the reason in `why_not`.
std::unique_ptr<Host> make_sdl_host(const HostOptions& options, std::string& why_not);

}  // namespace host
