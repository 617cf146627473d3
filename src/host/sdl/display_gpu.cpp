#include "host/sdl/display_gpu.h"

#include <unistd.h>

#include <filesystem>

#include "host/sdl/x_server.h"

namespace host {

namespace {

bool system_has_render_device() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

bool display_has_gpu(SDL_Window* window) {
  const XServer x(window);
  if (!x.present()) return system_has_render_device();
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    if (x.has_extension(extension)) return true;
  }
  return false;
}

}  // namespace host
