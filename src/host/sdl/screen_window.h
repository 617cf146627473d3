#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "host/screen/screen_image.h"
#include "host/sdl/window_painter.h"

namespace host {

// The monitor: a window that shows the screen scaled by a whole factor,
// nearest neighbour, centred on black; or the whole display in full screen.
class ScreenWindow {
 public:
  static constexpr const char* kTitle = "TAMBRIX";

  // Nothing when no window can be made, with the reason in `why_not`. A
  // --scale that the display cannot hold is brought down to the largest
  // that fits, with a line on standard error that says so.
  static std::unique_ptr<ScreenWindow> open(const HostOptions& options, std::string& why_not);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Shows the screen unless it is what the window shows already. Takes the
  // screen's storage and gives back that of the one shown before.
  void show(IndexedScreen& screen);
  // Draws the last screen again, laid out for the window's present size
  // (the window was exposed or resized).
  void redraw();
  void toggle_fullscreen();
  void set_fullscreen(bool on);
  void set_title(const std::string& title);
  Uint32 id() const { return SDL_GetWindowID(window_); }

 private:
  ScreenWindow() = default;

  SDL_Window* window_ = nullptr;
  // Whether a window manager makes windows full screen when asked; where
  // none runs (a kiosk's bare X server), the window covers the display
  // itself, and comes back to where it was and the size it had.
  bool managed_ = true;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};
  std::unique_ptr<WindowPainter> painter_;
  IndexedScreen shown_;
  bool shown_any_ = false;
  std::string title_ = kTitle;
};

// The --scale a window can have on a display whose space for windows is
// space_w x space_h: the one asked for, or, when that does not fit, the
// largest that does (never below 1); 0 asks for the largest.
int window_scale(int asked, int space_w, int space_h);

}  // namespace host
