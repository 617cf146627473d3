#include <SDL.h>

#include "host/letterbox.h"
#include "host/sdl/scaled_pixels.h"
#include "host/sdl/system_allocations.h"
#include "host/sdl/window_painter.h"

namespace host {

namespace {

class SurfacePainter final : public WindowPainter {
 public:
  explicit SurfacePainter(SDL_Window* window) : window_(window) {}
  ~SurfacePainter() override {
    if (indexed_ != nullptr) SDL_FreeSurface(indexed_);
  }
  SurfacePainter(const SurfacePainter&) = delete;
  SurfacePainter& operator=(const SurfacePainter&) = delete;

  void show(const IndexedScreen& screen) override {
    SystemAllocations system;
    // The window's surface is made anew after every change of its size.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || screen.width <= 0 || screen.height <= 0) return;
    const Rect r = letterbox(surface->w, surface->h, screen.width, screen.height);
    const bool whole = r.w % screen.width == 0 && r.w / screen.width == r.h / screen.height &&
                       r.h % screen.height == 0 && surface->format->BytesPerPixel == 4;
    // The black around the picture is drawn when the window's layout changes;
    // after that only the picture goes to the display.
    const bool new_layout =
        surface != laid_out_ || surface->w != laid_out_w_ || surface->h != laid_out_h_ || r != picture_;
    if (new_layout) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (whole) {
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
      PixelColours colours{};
      for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint8_t* c = &screen.colours[i * 3];
        colours[i] = SDL_MapRGB(surface->format, c[0], c[1], c[2]);
      }
      auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(r.x) * 4;
      write_scaled(screen, colours, r.w / screen.width, origin, surface->pitch);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
      shrink_into(surface, screen, r);
    }
    laid_out_ = surface;
    laid_out_w_ = surface->w;
    laid_out_h_ = surface->h;
    picture_ = r;
    if (new_layout) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect picture{r.x, r.y, r.w, r.h};
      SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    }
  }

 private:
  // A window smaller than the screen, or of an unusual pixel format: SDL's
  // own scaling from an 8-bit copy of the screen.
  void shrink_into(SDL_Surface* surface, const IndexedScreen& screen, const Rect& r) {
    if (indexed_ == nullptr || indexed_->w != screen.width || indexed_->h != screen.height) {
      if (indexed_ != nullptr) SDL_FreeSurface(indexed_);
      indexed_ = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 8, SDL_PIXELFORMAT_INDEX8);
      if (indexed_ == nullptr) return;
    }
    for (int y = 0; y < screen.height; ++y) {
      SDL_memcpy(static_cast<std::uint8_t*>(indexed_->pixels) + static_cast<std::ptrdiff_t>(y) * indexed_->pitch,
                 screen.pixels.data() + static_cast<std::ptrdiff_t>(y) * screen.width,
                 static_cast<std::size_t>(screen.width));
    }
    SDL_Color palette[256];
    for (std::size_t i = 0; i < 256; ++i) {
      palette[i] = {screen.colours[i * 3], screen.colours[i * 3 + 1], screen.colours[i * 3 + 2], 255};
    }
    SDL_SetPaletteColors(indexed_->format->palette, palette, 0, 256);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_BlitScaled(indexed_, nullptr, surface, &dst);
  }

  SDL_Window* window_;
  SDL_Surface* indexed_ = nullptr;
  // What the window's black was last drawn for.
  const SDL_Surface* laid_out_ = nullptr;
  int laid_out_w_ = 0;
  int laid_out_h_ = 0;
  Rect picture_;
};

}  // namespace

std::unique_ptr<WindowPainter> make_surface_painter(SDL_Window* window, std::string& why_not) {
  SystemAllocations system;
  // SDL would otherwise draw the window's pixels through a renderer of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window) == nullptr) {
    why_not = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePainter>(window);
}

}  // namespace host
