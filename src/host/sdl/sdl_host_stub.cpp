// Placeholder until the window host lands.
#include "host/sdl/sdl_host.h"

namespace host {
std::unique_ptr<Host> make_sdl_host(const HostOptions&, std::string& why_not) {
  why_not = "the window host is not built yet";
  return nullptr;
}
}  // namespace host
