/*
 * Makes one painter and, if that fails, the other, in an order set by the environment and the
 * display.
 */
#include "host/sdl/window_painter.h"

#include <cstdlib>

#include "host/sdl/display_gpu.h"

namespace host {

std::unique_ptr<WindowPainter> make_window_painter(SDL_Window* window, std::string& why_not) {
  const char* named = std::getenv("SDL_RENDER_DRIVER");
  // An empty SDL_RENDER_DRIVER counts as unset.
  const bool renderer_first = (named != nullptr && *named != '\0') || display_has_gpu(window);
  std::string first_why;
  auto painter = renderer_first ? make_texture_painter(window, first_why) : make_surface_painter(window, first_why);
  if (painter) return painter;
  painter = renderer_first ? make_surface_painter(window, why_not) : make_texture_painter(window, why_not);
  // Both failed, so the caller gets both reasons, in the order tried.
  if (!painter) why_not = first_why + "; " + why_not;
  return painter;
}

}  // namespace host
