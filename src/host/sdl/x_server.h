#pragma once

#include <SDL.h>

namespace host {

// The X server behind a window, for the few questions SDL does not ask it.
// The X library is the one SDL has loaded; on another video driver there
// is none, and every answer is "no".
class XServer {
 public:
  explicit XServer(SDL_Window* window);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool present() const { return display_ != nullptr; }
  // Whether the server has the extension.
  bool has_extension(const char* name) const;
  // Whether a window manager runs, as the EWMH says one shows itself: a
  // window named by _NET_SUPPORTING_WM_CHECK on the root window.
  bool has_window_manager() const;

 private:
  template <typename F>
  F function(const char* name) const;

  void* library_ = nullptr;
  void* display_ = nullptr;
};

}  // namespace host
