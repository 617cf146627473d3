#include "host/sdl/screen_window.h"

#include <algorithm>
#include <cstdio>

#include "host/letterbox.h"
#include "host/sdl/system_allocations.h"
#include "host/sdl/x_server.h"
#include "machine/host_face.h"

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
  std::unique_ptr<ScreenWindow> win(new ScreenWindow());
  SystemAllocations system;
  win->window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (win->window_ == nullptr) {
    why_not = SDL_GetError();
    return nullptr;
  }
  const XServer x(win->window_);
  win->managed_ = !x.present() || x.has_window_manager();
  if (options.fullscreen) win->set_fullscreen(true);
  SDL_ShowWindow(win->window_);
  win->painter_ = make_window_painter(win->window_, why_not);
  if (!win->painter_) return nullptr;
  // Black until the machine's screen comes.
  IndexedScreen black;
  black.width = w;
  black.height = h;
  black.pixels.assign(static_cast<std::size_t>(w * h), 0);
  win->painter_->show(black);
  return win;
}

ScreenWindow::~ScreenWindow() {
  SystemAllocations system;
  painter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void ScreenWindow::show(IndexedScreen& screen) {
  if (shown_any_ && screen == shown_) return;
  std::swap(shown_, screen);
  shown_any_ = true;
  painter_->show(shown_);
}

void ScreenWindow::redraw() {
  if (shown_any_) painter_->show(shown_);
}

void ScreenWindow::toggle_fullscreen() { set_fullscreen(!fullscreen_); }

void ScreenWindow::set_fullscreen(bool on) {
  if (on == fullscreen_) return;
  SystemAllocations system;
  if (managed_) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) return;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  fullscreen_ = on;
  // Drawn again now, and once more when the window says its new size.
  redraw();
}

void ScreenWindow::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SystemAllocations system;
  SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace host
