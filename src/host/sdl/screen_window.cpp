#include "host/sdl/screen_window.h"

#include <algorithm>
#include <cstdio>

#include "host/sdl/letterbox.h"
#include "host/sdl/system_allocations.h"
#include "machine/pc/vga.h"

namespace host {

int window_scale(int asked, int space_w, int space_h) {
  const int largest = largest_whole_scale(space_w, space_h, machine::Vga::kWidth, machine::Vga::kHeight);
  return asked <= 0 || asked > largest ? largest : asked;
}

std::unique_ptr<ScreenWindow> ScreenWindow::open(const HostOptions& options, std::string& why_not) {
  constexpr int w = machine::Vga::kWidth;
  constexpr int h = machine::Vga::kHeight;
  SDL_Rect space{0, 0, w, h};
  const bool space_known = SDL_GetDisplayUsableBounds(0, &space) == 0;
  const int scale = space_known ? window_scale(options.scale, space.w, space.h) : std::max(options.scale, 1);
  if (options.scale > 0 && scale != options.scale) {
    std::fprintf(stderr, "tambrix: --scale %d does not fit the display (%dx%d); using --scale %d\n", options.scale,
                 space.w, space.h, scale);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  std::unique_ptr<ScreenWindow> win(new ScreenWindow());
  SystemAllocations system;
  win->window_ =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w * scale, h * scale, flags);
  if (win->window_ == nullptr) {
    why_not = SDL_GetError();
    return nullptr;
  }
  win->presenter_ = make_presenter(win->window_, why_not);
  if (!win->presenter_) return nullptr;
  // Black until the machine's screen comes.
  IndexedScreen black;
  black.width = w;
  black.height = h;
  black.pixels.assign(static_cast<std::size_t>(w * h), 0);
  win->presenter_->show(black);
  return win;
}

ScreenWindow::~ScreenWindow() {
  SystemAllocations system;
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void ScreenWindow::show(const IndexedScreen& screen) {
  if (shown_any_ && screen == shown_) return;
  shown_ = screen;
  shown_any_ = true;
  presenter_->show(shown_);
}

void ScreenWindow::redraw() {
  if (shown_any_) presenter_->show(shown_);
}

void ScreenWindow::toggle_fullscreen() {
  SystemAllocations system;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw();
}

void ScreenWindow::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SystemAllocations system;
  SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace host
