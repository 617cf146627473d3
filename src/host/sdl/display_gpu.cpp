#include "host/sdl/display_gpu.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace host {

namespace {

using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);

bool x_server_renders_directly(Display* display) {
  // SDL has loaded the X library; only that one is taken.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return true;
  auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  bool direct = query == nullptr;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (query != nullptr && query(display, extension, &opcode, &event, &error) == True) direct = true;
  }
  dlclose(x11);
  return direct;
}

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
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return x_server_renders_directly(info.info.x11.display);
  }
  return system_has_render_device();
}

}  // namespace host
