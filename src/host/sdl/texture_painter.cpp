/*
 * Shows an indexed screen through an SDL renderer. Each frame turns the palette into 32-bit
 * colours, writes the picture into a streaming texture at factor 1, and lets the renderer stretch
 * it into the letterboxed rectangle over a black ground. The painter owns the renderer and the
 * texture, and keeps the texture from frame to frame while the screen's size stays the same.
 */
#include <SDL.h>

#include "host/letterbox.h"
#include "host/sdl/scaled_pixels.h"
#include "host/sdl/system_allocations.h"
#include "host/sdl/window_painter.h"

namespace host {

namespace {

class TexturePainter final : public WindowPainter {
 public:
  explicit TexturePainter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TexturePainter() override {
    SystemAllocations system;
    // The texture goes first: destroying a renderer frees its textures too, so the other order
    // would free this one twice.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  TexturePainter(const TexturePainter&) = delete;
  TexturePainter& operator=(const TexturePainter&) = delete;

  void show(const IndexedScreen& screen) override {
    SystemAllocations system;
    if (!ensure_texture(screen.width, screen.height)) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    PixelColours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::uint8_t* c = &screen.colours[i * 3];
      // Palette bytes 255, 128, 0 become 0xFFFF8000: opaque alpha on top, then red, green and
      // blue, as ARGB8888 wants them.
      colours[i] = 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
    }
    write_scaled(screen, colours, 1, static_cast<std::uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(texture_);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Asked afresh every time: the window may have changed its size since.
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Rect r = letterbox(out_w, out_h, screen.width, screen.height);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

 private:
  bool ensure_texture(int w, int h) {
    if (texture_ != nullptr && texture_w_ == w && texture_h_ == h) return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    // After a failure the size is 0 by 0 and the pointer null, so the next show() tries again.
    texture_w_ = texture_ != nullptr ? w : 0;
    texture_h_ = texture_ != nullptr ? h : 0;
    return texture_ != nullptr;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0;
  int texture_h_ = 0;
};

}  // namespace

std::unique_ptr<WindowPainter> make_texture_painter(SDL_Window* window, std::string& why_not) {
  SystemAllocations system;
  // SDL reads this hint when a texture is created, so it must be set before the first show().
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    // This is the software attempt's error; the first attempt's is not kept.
    why_not = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<TexturePainter>(renderer);
}

}  // namespace host
