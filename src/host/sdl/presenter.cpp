#include "host/sdl/presenter.h"

#include <cstdlib>

#include "host/sdl/display_gpu.h"

namespace host {

std::unique_ptr<Presenter> make_presenter(SDL_Window* window, std::string& why_not) {
  const char* named = std::getenv("SDL_RENDER_DRIVER");
  const bool renderer_first = (named != nullptr && *named != '\0') || display_has_gpu(window);
  std::string first_why;
  auto presenter =
      renderer_first ? make_texture_presenter(window, first_why) : make_surface_presenter(window, first_why);
  if (presenter) return presenter;
  presenter = renderer_first ? make_surface_presenter(window, why_not) : make_texture_presenter(window, why_not);
  if (!presenter) why_not = first_why + "; " + why_not;
  return presenter;
}

}  // namespace host
