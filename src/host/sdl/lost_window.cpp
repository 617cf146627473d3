#include "host/sdl/lost_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace host {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);

std::atomic<bool> g_lost{false};
ErrorHandler g_previous = nullptr;

extern "C" int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    g_lost.store(true);
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

// SDL loads the X library itself; only a library that is already there is
// taken, so a show on another video driver never loads it.
void* loaded_x_library() { return dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD); }

}  // namespace

LostWindowWatch::LostWindowWatch() {
  g_lost.store(false);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  library_ = loaded_x_library();
  if (library_ == nullptr) return;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(library_, "XSetErrorHandler"));
  if (set == nullptr) return;
  g_previous = set(&on_x_error);
  installed_ = true;
}

LostWindowWatch::~LostWindowWatch() {
  if (library_ == nullptr) return;
  if (installed_) {
    // The answers to requests made for a window that has gone come back
    // later; they must meet this handler, not the one put back below.
    auto sync = reinterpret_cast<Sync>(dlsym(library_, "XSync"));
    if (sync != nullptr && display_ != nullptr) sync(static_cast<Display*>(display_), False);
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(library_, "XSetErrorHandler"));
    if (set != nullptr) set(g_previous);
    g_previous = nullptr;
  }
  dlclose(library_);
}

void LostWindowWatch::watch(SDL_Window* window) {
  if (!installed_ || window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
  }
}

bool LostWindowWatch::lost() { return g_lost.load(); }

}  // namespace host
