#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/screen/screen_image.h"

namespace host {

// What puts the screen into the window: scaled by the largest whole factor
// that fits the window's present size, centred, the rest black.
class WindowPainter {
 public:
  virtual ~WindowPainter() = default;
  virtual void show(const IndexedScreen& screen) = 0;
};

// The window's own pixels, written by the processor: the cheap way where
// drawing would otherwise fall to a software GL renderer.
std::unique_ptr<WindowPainter> make_surface_painter(SDL_Window* window, std::string& why_not);
// A streaming texture that a renderer scales: for a real GPU, or for the
// renderer the user names in SDL_RENDER_DRIVER.
std::unique_ptr<WindowPainter> make_texture_painter(SDL_Window* window, std::string& why_not);

// The painter for the window's display: a renderer where the display has
// a GPU or the user names one, else the window's own pixels; each falls
// back on the other.
std::unique_ptr<WindowPainter> make_window_painter(SDL_Window* window, std::string& why_not);

}  // namespace host
