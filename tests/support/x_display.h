#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/screen/screen_image.h"

namespace host_tests {

// A virtual X display of its own (Xvfb), without a window manager, for as
// long as the object lives.
class XvfbDisplay {
 public:
  explicit XvfbDisplay(int width = 1280, int height = 1024);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Whether a program is on the PATH.
bool have_program(const std::string& name);
// Runs a shell command on the display and gives what it printed.
std::string run_on_display(const std::string& display, const std::string& command);
// The first window whose title is `title`, alone or followed by " - " and
// more (the show's window names the song it plays).
std::optional<std::string> find_window(const std::string& display, const std::string& title);
// The window's content as the X server holds it; "root" is the whole display.
std::optional<host::RgbImage> capture_window(const std::string& display, const std::string& window);
// Where the window is on the display and how large.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};
std::optional<Geometry> window_geometry(const std::string& display, const std::string& window);
// The window's title.
std::string window_title(const std::string& display, const std::string& window);

// What a window of win_w x win_h shows of a screen: the letterbox, scaled
// nearest neighbour, on black.
host::RgbImage shown_in(const host::RgbImage& screen, int win_w, int win_h);
// The same picture on a larger black canvas at (x, y).
host::RgbImage placed_on(const host::RgbImage& picture, int canvas_w, int canvas_h, int x, int y);

// Whether a client can open a connection to the display (and closes it).
bool can_connect(const std::string& display);

// Asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW); false when that message cannot be sent.
bool ask_window_to_close(const std::string& display, const std::string& window);

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace host_tests
