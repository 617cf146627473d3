/*
 * Asks the X server questions over the connection SDL already holds. The constructor finds the
 * display and takes a handle on the loaded X library; the queries look up their functions by name
 * at run time, so nothing here links against X. The display is borrowed from SDL and not closed
 * here.
 */
#include "host/sdl/x_server.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace host {

XServer::XServer(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // RTLD_NOLOAD gives a handle only if the library is already loaded; the handle counts as a
  // reference, which the destructor gives back.
  library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library_ != nullptr) display_ = info.info.x11.display;
}

XServer::~XServer() {
  if (library_ != nullptr) dlclose(library_);
}

template <typename F>
F XServer::function(const char* name) const {
  return library_ != nullptr ? reinterpret_cast<F>(dlsym(library_, name)) : nullptr;
}

bool XServer::has_extension(const char* name) const {
  auto query = function<decltype(&XQueryExtension)>("XQueryExtension");
  int opcode = 0;
  int event = 0;
  int error = 0;
  return query != nullptr && display_ != nullptr &&
         query(static_cast<Display*>(display_), name, &opcode, &event, &error) == True;
}

bool XServer::has_window_manager() const {
  auto intern = function<decltype(&XInternAtom)>("XInternAtom");
  auto root_of = function<decltype(&XDefaultRootWindow)>("XDefaultRootWindow");
  auto property = function<decltype(&XGetWindowProperty)>("XGetWindowProperty");
  auto release = function<decltype(&XFree)>("XFree");
  // Without a display or one of the functions the answer is true, unlike has_extension().
  if (intern == nullptr || root_of == nullptr || property == nullptr || release == nullptr || display_ == nullptr)
    return true;
  auto* display = static_cast<Display*>(display_);
  // True asks for an existing atom only: if nobody has ever named it, no window can carry the
  // property.
  const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status =
      property(display, root_of(display), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
  const bool named = status == Success && type == XA_WINDOW && format == 32 && items == 1;
  // Xlib allocates the data, so it is released whether or not the property had the expected form.
  if (data != nullptr) release(data);
  return named;
}

}  // namespace host
