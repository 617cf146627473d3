/*
 * Runs a private X server and lets tests look at and act on the windows in it. XvfbDisplay starts
 * the server and learns its number; the other functions take that display name. Most of them run a
 * command-line tool through run_on_display and parse what it prints, so a tool that fails shows up
 * as text that does not parse. Connecting and asking a window to close go through libX11, loaded
 * at run time. shown_in and placed_on compute the picture that a capture can be compared with.
 */
#include "support/x_display.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/letterbox.h"

namespace host_tests {

XvfbDisplay::XvfbDisplay(int width, int height) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  if (!have_program("Xvfb")) return;
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the server; only the copy on 3, which
  // dup2 makes without that flag, gets through.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // -displayfd writes the display's number on descriptor 3. With 0 and 3
    // free before the pipe (a run without standard input), its write end is
    // 3 already: dup2 would then leave it to close at exec.
    if (fds[1] == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(fds[1], 3);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Without -noreset the server resets each time its last client leaves,
    // and drops any client still connecting then: a window opened right
    // after another closed (or beside a short xdotool) would find no display.
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
    // Reached only when exec fails. The exit closes the write end, so the parent reads end of
    // file, the name stays empty and ok() is false.
    _exit(127);
  }
  // The parent must give up its write end, or a server that dies early would never show as end of
  // file and the poll below would wait out its limit.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each wait for a byte, not to the whole number. The server ends the
  // number with a newline.
  while (poll(&p, 1, 10'000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  // Guards the kill as well: a pid of -1 there would signal every process we are allowed to reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waits for the server to end, so that no zombie is left and the display is gone when the
  // destructor returns.
  waitpid(pid_, nullptr, 0);
}

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string run_on_display(const std::string& display, const std::string& command) {
  // The shell applies the assignment in front to one simple command, and the redirection at the
  // end to the last, so `command` should be a single one without pipes.
  const std::string cmd = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::optional<std::string> find_window(const std::string& display, const std::string& title) {
  // xwininfo names each top-level window as the window has it: a name set
  // in UTF-8, as the show's window has once it names a song, is one that
  // xdotool's search does not see.
  std::stringstream lines(run_on_display(display, "xwininfo -root -children"));
  std::string line;
  while (std::getline(lines, line)) {
    // A line such as 0x400001 "Show - Song": ("a" "b") gives the name Show - Song and the id
    // 4194305, in decimal. Looking for the quote together with its colon lets a title contain
    // quotes itself. Lines without an id before a quoted name are skipped.
    const auto id_at = line.find("0x");
    const auto open = line.find(" \"");
    if (id_at == std::string::npos || open == std::string::npos || open < id_at) continue;
    const auto close = line.find("\":", open + 2);
    if (close == std::string::npos) continue;
    const std::string name = line.substr(open + 2, close - open - 2);
    if (name == title || name.starts_with(title + " - ")) {
      return std::to_string(std::stoul(line.substr(id_at, open - id_at), nullptr, 16));
    }
  }
  return std::nullopt;
}

std::optional<host::RgbImage> capture_window(const std::string& display, const std::string& window) {
  const std::string ppm = run_on_display(display, "import -window " + window + " -depth 8 ppm:-");
  // P6, width, height, maximum, one blank, then the pixels.
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255 || w <= 0 || h <= 0) return std::nullopt;
  // Takes exactly one byte. Skipping blanks in general would eat first pixels whose values happen
  // to be those of a space or newline.
  in.get();
  host::RgbImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  // Fewer bytes than the header promised means a capture cut short, which is no picture.
  if (in.gcount() != static_cast<std::streamsize>(img.rgb.size())) return std::nullopt;
  return img;
}

std::optional<Geometry> window_geometry(const std::string& display, const std::string& window) {
  // X=, Y=, WIDTH=, HEIGHT= lines.
  std::stringstream lines(run_on_display(display, "xdotool getwindowgeometry --shell " + window));
  Geometry g;
  int found = 0;
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value, ++found;
    if (key == "Y") g.y = value, ++found;
    if (key == "WIDTH") g.width = value, ++found;
    if (key == "HEIGHT") g.height = value, ++found;
  }
  // All four values must have been printed; a failed command prints none of them and gives
  // nothing.
  if (found != 4) return std::nullopt;
  return g;
}

std::string window_title(const std::string& display, const std::string& window) {
  std::string name = run_on_display(display, "xdotool getwindowname " + window);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

host::RgbImage shown_in(const host::RgbImage& screen, int win_w, int win_h) {
  // Starts all black, so what the letterbox leaves uncovered becomes the bars.
  host::RgbImage out{win_w, win_h, std::vector<std::uint8_t>(static_cast<std::size_t>(win_w * win_h * 3), 0)};
  const host::Rect r = host::letterbox(win_w, win_h, screen.width, screen.height);
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      // Integer division picks the source pixel: a 320 wide screen shown 640 wide takes column 2
      // for x = 4 and x = 5. As x stays below r.w, the result stays below the screen's width.
      const int sx = x * screen.width / r.w;
      const int sy = y * screen.height / r.h;
      std::memcpy(&out.rgb[static_cast<std::size_t>(((r.y + y) * win_w + r.x + x) * 3)],
                  &screen.rgb[static_cast<std::size_t>((sy * screen.width + sx) * 3)], 3);
    }
  }
  return out;
}

host::RgbImage placed_on(const host::RgbImage& picture, int canvas_w, int canvas_h, int x, int y) {
  host::RgbImage out{canvas_w, canvas_h,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(canvas_w * canvas_h * 3), 0)};
  for (int row = 0; row < picture.height; ++row) {
    // Rows and columns outside the canvas are left out, so the picture may hang over an edge and x
    // or y may be negative.
    if (y + row < 0 || y + row >= canvas_h) continue;
    for (int col = 0; col < picture.width; ++col) {
      if (x + col < 0 || x + col >= canvas_w) continue;
      std::memcpy(&out.rgb[static_cast<std::size_t>(((y + row) * canvas_w + x + col) * 3)],
                  &picture.rgb[static_cast<std::size_t>((row * picture.width + col) * 3)], 3);
    }
  }
  return out;
}

namespace {

// libX11, loaded once for the process so that the tests need not link it.
class Xlib {
 public:
  static const Xlib& get() {
    static const Xlib x11;
    return x11;
  }

  template <class Function>
  Function* find(const char* name) const {
    // With decltype the caller takes the function's type from the Xlib header without referring to
    // its symbol. A missing library or name gives null, which callers must check.
    return handle_ == nullptr ? nullptr : reinterpret_cast<Function*>(dlsym(handle_, name));
  }

 private:
  Xlib() : handle_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {}
  void* handle_;
};

}  // namespace

bool can_connect(const std::string& display) {
  const Xlib& x11 = Xlib::get();
  auto open_display = x11.find<decltype(XOpenDisplay)>("XOpenDisplay");
  auto close_display = x11.find<decltype(XCloseDisplay)>("XCloseDisplay");
  if (!open_display || !close_display) return false;
  Display* d = open_display(display.c_str());
  if (d == nullptr) return false;
  close_display(d);
  return true;
}

bool ask_window_to_close(const std::string& display, const std::string& window) {
  // xdotool's windowclose destroys the window under its owner; a close
  // button sends this message instead.
  const Xlib& x11 = Xlib::get();
  auto open_display = x11.find<decltype(XOpenDisplay)>("XOpenDisplay");
  auto intern_atom = x11.find<decltype(XInternAtom)>("XInternAtom");
  auto send_event = x11.find<decltype(XSendEvent)>("XSendEvent");
  auto flush = x11.find<decltype(XFlush)>("XFlush");
  auto close_display = x11.find<decltype(XCloseDisplay)>("XCloseDisplay");
  if (!open_display || !intern_atom || !send_event || !flush || !close_display) return false;
  Display* d = open_display(display.c_str());
  if (d == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  // Takes the decimal id that find_window returns; text such as "root" would throw here.
  e.xclient.window = std::stoul(window);
  e.xclient.message_type = intern_atom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(intern_atom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // True means that the event was sent, not that the window has closed; its owner still has to act
  // on it.
  const bool sent = send_event(d, e.xclient.window, False, NoEventMask, &e) != 0;
  flush(d);
  close_display(d);
  return sent;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer from getenv.
  if (const char* v = std::getenv(name)) old_ = v;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  // A variable that was not set before is removed, not left empty, since programs can tell the two
  // apart. Objects for the same name must end in reverse order of their making to restore the
  // first value.
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace host_tests
