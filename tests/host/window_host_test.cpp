/*
 * Runs a machine inside the test process behind an SDL window on a virtual X display, and checks
 * the window with screenshots and key presses from outside. The body given to host->run() is the
 * program: it draws on the Vga, lets machine time pass while it polls the display, and ends the
 * machine. Findings are kept in local variables and mostly checked after run() has returned. The
 * display is shared by a suite, while machine, settings and folder are made anew for each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "host/screen/screen_image.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "support/temp_folder.h"
#include "support/x_display.h"

namespace {

using host_tests::capture_window;
using host_tests::find_window;
using host_tests::XvfbDisplay;
using std::chrono::steady_clock;

// Window searches use this as part of the title: the window is still found when more text follows
// it.
constexpr const char* kTitle = "TAMBRIX";

// One virtual display for the whole suite; each test opens its own window on it.
class WindowHost : public ::testing::Test {
 protected:
  // Without the tools display_ stays null, and SetUp() then skips each test.
  static void SetUpTestSuite() {
    if (!host_tests::have_program("xdotool") || !host_tests::have_program("import")) return;
    display_ = new XvfbDisplay();
  }
  static void TearDownTestSuite() {
    delete display_;
    // FullScreen uses the same static pointer, so it must not be left pointing at a deleted
    // display.
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_ == nullptr || !display_->ok()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
    // Set before a test makes its host, because SDL picks the display from this variable.
    env_ = std::make_unique<host_tests::ScopedEnv>("DISPLAY", display_->name());
    // The test machines have no sound card: the wall clock paces the machine.
    audio_ = std::make_unique<host_tests::ScopedEnv>("SDL_AUDIODRIVER", "none-here");
    settings_.folder = folder_.path();
    settings_.fm_driver = settings_.speech_driver = false;
    machine_ = std::make_unique<machine::Machine>(settings_);
  }

  // A failure is noted here but a null pointer is still returned, so callers have to assert on it
  // before use.
  std::unique_ptr<host::Host> window_host(int scale, bool fullscreen = false) {
    host::HostOptions options;
    options.scale = scale;
    options.fullscreen = fullscreen;
    std::string why_not;
    auto h = host::make_sdl_host(options, why_not);
    EXPECT_TRUE(h) << why_not;
    return h;
  }

  // Lets machine time pass on the program's thread until `done` says so or
  // the wall clock runs out.
  bool wait_for(const std::function<bool()>& done, double seconds = 10) {
    // The limit is in wall-clock time and is checked only between calls of done, so a slow
    // screenshot can run past it. Must be called from inside the program given to run(), since it
    // moves the machine's time.
    const auto end = steady_clock::now() + std::chrono::duration<double>(seconds);
    while (steady_clock::now() < end) {
      if (done()) return true;
      pc().let_time_pass(machine::milliseconds(50));
    }
    // One more look, for a condition that came true during the last wait.
    return done();
  }

  // Waits for the window to show `want` and gives its id.
  std::optional<std::string> window_showing(const host::RgbImage& want) {
    std::optional<std::string> id;
    wait_for([&] {
      id = find_window(display(), kTitle);
      const auto shot = id ? capture_window(display(), *id) : std::nullopt;
      return shot && *shot == want;
    });
    return id;
  }
  bool display_shows(const host::RgbImage& want) {
    return wait_for([&] {
      // "root" captures the whole display and not one window, so what lies around the picture
      // counts too.
      const auto shot = capture_window(display(), "root");
      return shot && *shot == want;
    });
  }
  void press(const std::string& window, const std::string& keys) {
    // Without a window manager nothing else gives the window the focus; --sync holds the key back
    // until it has it.
    host_tests::run_on_display(display(), "xdotool windowfocus --sync " + window + " key " + keys);
  }

  const std::string& display() const { return display_->name(); }
  machine::Pc& pc() { return machine_->pc(); }

  static XvfbDisplay* display_;
  // The folder is declared before the machine that uses it and so outlives it.
  testing_support::TempFolder folder_;
  machine::Settings settings_;
  std::unique_ptr<machine::Machine> machine_;
  std::unique_ptr<host_tests::ScopedEnv> env_, audio_;
};

XvfbDisplay* WindowHost::display_ = nullptr;

// A display of a common monitor's size, as a kiosk has it: no window manager.
class FullScreen : public WindowHost {
 protected:
  // Hides the base suite's version to get a larger display; the teardown is inherited and deletes
  // it.
  static void SetUpTestSuite() {
    if (!host_tests::have_program("xdotool") || !host_tests::have_program("import")) return;
    display_ = new XvfbDisplay(1920, 1080);
  }
};

void draw_test_picture(machine::Vga& v) {
  {
    std::lock_guard lock(v.mutex);
    v.mode = machine::Vga::kMode640x480x256;
    v.graphics = true;
    for (int y = 0; y < machine::Vga::kHeight; ++y) {
      for (int x = 0; x < machine::Vga::kWidth; ++x) {
        // Bands eight pixels wide that move on by three colours in each row, so a shift either way
        // changes the picture. At the bottom right, 79 + 1437 = 1516 wraps to 236.
        v.frame[static_cast<std::size_t>(y * machine::Vga::kWidth + x)] =
            static_cast<std::uint8_t>((x / 8 + y * 3) & 0xFF);
      }
    }
    for (std::size_t i = 0; i < 256; ++i) {
      // The table holds six-bit components, hence the masks: entry 10 becomes 10, 6 and 53.
      v.dac[i * 3] = static_cast<std::uint8_t>(i & 63);
      v.dac[i * 3 + 1] = static_cast<std::uint8_t>((i * 7) & 63);
      v.dac[i * 3 + 2] = static_cast<std::uint8_t>(63 - (i & 63));
    }
  }
  v.changed();
}

void write_text_screen(machine::Vga& v, const char* text) {
  {
    std::lock_guard lock(v.mutex);
    v.mode = machine::Vga::kTextMode;
    v.graphics = false;
    // The reset comes before the text, which it would otherwise wipe, and the default colours
    // replace those of the test picture.
    v.reset_text_screen();
    v.set_default_dac();
    std::memcpy(v.text_chars.data(), text, std::strlen(text));
    // Gives the first cell colour 14 on colour 1, so that attributes are tested as well as
    // characters.
    v.text_attrs[0] = 0x1E;
  }
  v.changed();
}

TEST_F(WindowHost, TheWindowShowsTheScreenThroughTheColourTableAtAWholeScale) {
  for (const int scale : {1, 2}) {
    auto host = window_host(scale);
    ASSERT_TRUE(host);
    bool graphics_seen = false, text_seen = false;
    host::RgbImage last_capture;
    const auto status = host->run(*machine_, [&] {
      machine::Vga& v = pc().vga();
      auto shows = [&](const host::RgbImage& want) {
        const auto id = find_window(display(), kTitle);
        if (!id) return false;
        const auto shot = capture_window(display(), *id);
        if (shot) last_capture = *shot;
        // The expected window is 480 lines high times the scale for text too, though a text screen
        // has only 400.
        return shot && *shot == host_tests::shown_in(want, 640 * scale, 480 * scale);
      };
      draw_test_picture(v);
      graphics_seen = wait_for([&] { return shows(host::screen_image(v)); });
      // Goes from graphics to text in the same open window, so the change of mode is tested as
      // well.
      write_text_screen(v, "File not found");
      text_seen = wait_for([&] { return shows(host::screen_image(v)); });
      pc().end(machine::ExitStatus::normal, "seen");
    });
    EXPECT_EQ(status, machine::ExitStatus::normal);
    EXPECT_TRUE(graphics_seen) << "scale " << scale << ": window " << last_capture.width << "x" << last_capture.height;
    EXPECT_TRUE(text_seen) << "scale " << scale;
    // The old machine has ended and cannot run again for the next scale.
    machine_ = std::make_unique<machine::Machine>(settings_);
  }
}

TEST_F(WindowHost, KeysPressedInTheWindowArriveAsPcKeystrokes) {
  auto host = window_host(1);
  ASSERT_TRUE(host);
  std::vector<machine::KeyCode> got;
  host->run(*machine_, [&] {
    ASSERT_TRUE(wait_for([&] { return find_window(display(), kTitle).has_value(); }));
    const std::string id = *find_window(display(), kTitle);
    host_tests::run_on_display(display(),
                               "xdotool windowfocus --sync " + id + " key --delay 20 p shift+p Up F11 Escape space");
    // Six keystrokes are expected; after five seconds whatever has arrived is compared, so a
    // missing key shows in the result.
    wait_for([&] { return pc().keyboard().waiting() >= 6; }, 5);
    while (auto k = pc().keyboard().take()) got.push_back(*k);
    pc().end(machine::ExitStatus::normal, "keys read");
  });
  // The high byte is the PC scan code and the low byte the character: p is key 19h with 70h, and
  // Shift changes only the low byte, to 50h. Up and F11 have no character, so theirs is 0.
  EXPECT_EQ(got, (std::vector<machine::KeyCode>{0x1970, 0x1950, 0x4800, 0x8500, 0x011B, 0x3920}));
}

TEST_F(WindowHost, TheWindowTakesTheTitleItIsGiven) {
  host::HostOptions options;
  options.scale = 1;
  // The callback may be called from a thread other than the program's, so the title is read and
  // changed under this mutex. Both are declared before the host that uses them and outlive it.
  std::mutex mutex;
  std::string title = "TAMBRIX";
  options.window_title = [&] {
    std::lock_guard lock(mutex);
    return title;
  };
  std::string why_not;
  auto host = host::make_sdl_host(options, why_not);
  ASSERT_TRUE(host) << why_not;
  std::vector<std::string> seen;
  host->run(*machine_, [&] {
    for (const std::string next :
         {"TAMBRIX - Amazing Grace (GRACE.CMF)", "TAMBRIX - Amazing Grace (GRACE.CMF) - paused", "TAMBRIX"}) {
      {
        std::lock_guard lock(mutex);
        title = next;
      }
      wait_for([&] {
        const auto id = find_window(display(), kTitle);
        return id && host_tests::window_title(display(), *id) == next;
      });
      const auto id = find_window(display(), kTitle);
      // Noted even when the wait ran out, so that a failure shows the title the window really had.
      seen.push_back(id ? host_tests::window_title(display(), *id) : "");
    }
    pc().end(machine::ExitStatus::normal, "seen");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"TAMBRIX - Amazing Grace (GRACE.CMF)",
                                            "TAMBRIX - Amazing Grace (GRACE.CMF) - paused", "TAMBRIX"}));
}

TEST_F(WindowHost, ClosingTheWindowStopsTheMachineAtOnce) {
  auto host = window_host(1);
  ASSERT_TRUE(host);
  std::atomic<bool> window_up{false};
  steady_clock::time_point closed_at;
  std::thread closer([&] {
    // Gives up after 200 waits of 50 ms, ten seconds in all, so that join() cannot hang on a
    // window that never came.
    for (int i = 0; i < 200 && !window_up; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto id = find_window(display(), kTitle);
    closed_at = steady_clock::now();
    if (id) host_tests::ask_window_to_close(display(), *id);
  });
  const auto status = host->run(*machine_, [&] {
    wait_for([&] { return find_window(display(), kTitle).has_value(); });
    window_up = true;
    // The loop has no way out of its own: once the machine is stopped, let_time_pass() has to
    // leave it.
    for (;;) pc().let_time_pass(machine::milliseconds(10));  // the show would go on for good
  });
  // Taken before the join, so that the helper thread's own ending is not counted. The join then
  // makes closed_at, which is not atomic, readable here.
  const auto returned_at = steady_clock::now();
  closer.join();
  EXPECT_EQ(status, machine::ExitStatus::normal);
  EXPECT_LT(returned_at - closed_at, std::chrono::seconds(2));
}

TEST_F(FullScreen, AltEnterCentresThePictureOnTheDisplayAndASecondBringsTheWindowBack) {
  auto host = window_host(2);
  ASSERT_TRUE(host);
  bool windowed = false, full = false, back = false, back_in_place = false;
  host->run(*machine_, [&] {
    draw_test_picture(pc().vga());
    const host::RgbImage screen = host::screen_image(pc().vga());
    const auto id = window_showing(host_tests::shown_in(screen, 1280, 960));
    windowed = id.has_value();
    if (!id) pc().end(machine::ExitStatus::normal, "no window");
    // Keeps position as well as size, to be compared after the return from full screen.
    const auto before = host_tests::window_geometry(display(), *id);
    press(*id, "alt+Return");
    // Twice the screen is 1280x960, which leaves 320 pixels at each side and 60 above and below;
    // three times would need 1440 lines.
    full = display_shows(host_tests::shown_in(screen, 1920, 1080));
    press(*id, "alt+Return");
    // Size, position and picture must all be right in the same look, since the window may pass
    // through stages on its way back.
    back = wait_for([&] {
      const auto shot = capture_window(display(), *id);
      return host_tests::window_geometry(display(), *id) == before && shot &&
             *shot == host_tests::shown_in(screen, 1280, 960);
    });
    // Compares the whole display, so anything of the full-screen picture left outside the window
    // is noticed.
    back_in_place = before && display_shows(host_tests::placed_on(host_tests::shown_in(screen, 1280, 960), 1920, 1080,
                                                                  before->x, before->y));
    pc().end(machine::ExitStatus::normal, "seen");
  });
  ASSERT_TRUE(windowed) << "the window never showed the picture at 2x";
  EXPECT_TRUE(full) << "after Alt+Enter the display does not show the picture centred at 2x on black";
  EXPECT_TRUE(back) << "after a second Alt+Enter the window is not back at its size with the picture";
  EXPECT_TRUE(back_in_place) << "after a second Alt+Enter the display does not show the window where it was";
}

TEST_F(FullScreen, TheFullScreenOptionStartsWithThePictureCentredOnTheDisplay) {
  auto host = window_host(0, true);
  ASSERT_TRUE(host);
  bool full = false;
  host->run(*machine_, [&] {
    draw_test_picture(pc().vga());
    // No key is pressed here: the option alone must bring the picture to the middle of the
    // display.
    full = display_shows(host_tests::shown_in(host::screen_image(pc().vga()), 1920, 1080));
    pc().end(machine::ExitStatus::normal, "seen");
  });
  EXPECT_TRUE(full);
}

}  // namespace
