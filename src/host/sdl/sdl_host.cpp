#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "host/record/recorder.h"
#include "host/run_machine.h"
#include "host/sdl/lost_window.h"
#include "host/sdl/machine_clock.h"
#include "host/sdl/pc_key_code.h"
#include "host/sdl/screen_window.h"
#include "host/sdl/system_allocations.h"
#include "host/sdl/timed_screens.h"
#include "host/sdl/wall_clock_pacer.h"
#include "host/stop_signals.h"
#include "machine/host_face.h"

namespace host {

namespace {

using std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);  // about 60 Hz
// How long the event loop sleeps when nothing happens: the longest a stop
// signal waits to be seen.
constexpr auto kQuietWait = std::chrono::milliseconds(100);

bool wait_event(SDL_Event& e, int timeout_ms) {
  SystemAllocations system;
  return SDL_WaitEventTimeout(&e, timeout_ms) != 0;
}

bool poll_event(SDL_Event& e) {
  SystemAllocations system;
  return SDL_PollEvent(&e) != 0;
}

void push_event(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SystemAllocations system;
  SDL_PushEvent(&e);
}

class SdlHost : public Host {
 public:
  explicit SdlHost(HostOptions options)
      : options_(std::move(options)), lost_window_(std::make_unique<LostWindowWatch>()) {}

  // The window; false, with the reason, when none can be made.
  bool open_window(std::string& why_not) {
    window_ = ScreenWindow::open(options_, why_not);
    if (!window_) return false;
    lost_window_->watch(SDL_GetWindowFromID(window_->id()));
    return true;
  }

  ~SdlHost() override {
    SystemAllocations system;
    window_.reset();
    lost_window_.reset();  // outlives the window
    // A display that has lost our window is left to the end of the process:
    // SDL's goodbye to it would meet the errors of the requests it made for
    // the window after Xlib's own handler is back, and that ends the process
    // with status 1.
    if (LostWindowWatch::lost()) return;
    SDL_Quit();
  }
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  machine::ExitStatus run(machine::Machine& machine, const std::function<void()>& program) override {
    const machine::HostFace face(machine);
    std::unique_ptr<Recorder> recorder;
    bool recording_failed = false;
    if (options_.record_dir) {
      recorder = std::make_unique<Recorder>(*options_.record_dir);
      if (!recorder->ok()) {
        std::fprintf(stderr, "tambrix: not recording: %s\n", recorder->error().c_str());
        recorder.reset();
        recording_failed = true;
      }
    }
    const Uint32 wake_event = SDL_RegisterEvents(1);
    // The event loop sleeps until something happens: an event, the program's
    // end, or a change of the screen, taken with its machine time at the
    // program's next wait and shown when the wall clock reaches that time.
    TimedScreens screens;
    std::uint64_t taken_version = 0;
    WallClockPacer pacer(face, [face, &screens, &taken_version, wake_event](machine::Ticks now) {
      const std::uint64_t version = face.screen().version.load(std::memory_order_acquire);
      if (version == taken_version) return;
      taken_version = version;
      screens.add(now, face.screen());
      push_event(wake_event);
    });
    std::optional<MachineClock> clock(std::in_place, face.timeline(), recorder.get());
    // The rendering runs ahead in the clock's steps; the program's waits
    // keep their lengths within them.
    face.timeline().set_program_lag(clock->step());
    machine::Ticks ended_at = 0;
    RunPlan plan;
    plan.pacer = &pacer;
    plan.attended = true;
    plan.on_program_end = [wake_event] { push_event(wake_event); };
    plan.beside = [&](const std::atomic<bool>& program_done) {
      clock->start();
      event_loop(face, *window_, recorder.get(), program_done, screens, *clock);
    };
    plan.finish = [&](machine::ExitStatus status) {
      clock->stop_recording();
      ended_at = face.timeline().now();
      clock.reset();
      return status;
    };
    const machine::ExitStatus status = run_machine(machine, plan, program);
    face.timeline().set_program_lag(0);
    if (recorder) {
      recorder->finish(face.screen(), ended_at);
      recording_failed = !recorder->ok();
    }
    return recording_failed ? machine::with_output_failure(status) : status;
  }

 private:
  void event_loop(const machine::HostFace& face, ScreenWindow& window, Recorder* recorder,
                  const std::atomic<bool>& program_done, TimedScreens& screens, const MachineClock& clock) {
    IndexedScreen screen;
    RgbImage image;
    auto next_frame = steady_clock::now();
    while (!program_done.load()) {
      // Until the next screen is due (or the next frame after it), else
      // until something happens.
      auto wait = kQuietWait;
      if (const auto next = screens.next_time()) {
        const auto ahead =
            std::chrono::microseconds((*next - clock.shown_time()) * 1'000'000 / machine::kTicksPerSecond);
        const auto to_frame = std::chrono::duration_cast<std::chrono::microseconds>(next_frame - steady_clock::now());
        wait = std::chrono::ceil<std::chrono::milliseconds>(std::clamp(
            std::max(ahead, to_frame), std::chrono::microseconds(1000), std::chrono::microseconds(kQuietWait)));
      }
      SDL_Event e;
      if (wait_event(e, static_cast<int>(wait.count()))) {
        do {
          handle(e, face, window);
        } while (poll_event(e));
      }
      if (StopSignals::raised()) face.request_stop(machine::ExitStatus::normal, "signal");
      if (LostWindowWatch::lost()) face.request_stop(machine::ExitStatus::normal, "window closed");
      if (options_.window_title) window.set_title(options_.window_title());
      const auto now = steady_clock::now();
      if (now < next_frame) continue;
      machine::Ticks at = 0;
      if (!screens.take_due(clock.shown_time(), screen, at)) continue;
      next_frame = now + kFramePeriod;
      if (recorder != nullptr) {
        to_rgb(screen, image);
        recorder->offer(image, at);
      }
      // A screen that shows nothing new is not drawn again.
      window.show(screen);
    }
  }

  static void handle(const SDL_Event& e, const machine::HostFace& face, ScreenWindow& window) {
    switch (e.type) {
      case SDL_QUIT:
        face.request_stop(machine::ExitStatus::normal, "window closed");
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          face.request_stop(machine::ExitStatus::normal, "window closed");
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          window.redraw();
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
        if (enter && (k.mod & KMOD_ALT) != 0) {
          if (e.key.repeat == 0) window.toggle_fullscreen();
        } else if (const auto code = pc_key_code(k.scancode, k.sym, k.mod)) {
          face.keyboard().type(*code);
        }
        break;
      }
      default:
        break;
    }
  }

  HostOptions options_;
  std::unique_ptr<LostWindowWatch> lost_window_;
  std::unique_ptr<ScreenWindow> window_;
};

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool is_screenless(const char* driver) {
  if (driver == nullptr) return true;
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// Whether SDL_VIDEODRIVER names `driver` (alone, or in a list of them).
bool asked_for(const char* driver) {
  const char* v = std::getenv("SDL_VIDEODRIVER");
  if (v == nullptr || driver == nullptr) return false;
  const std::string asked = v;
  std::size_t start = 0;
  while (start <= asked.size()) {
    std::size_t comma = asked.find(',', start);
    if (comma == std::string::npos) comma = asked.size();
    if (SDL_strcasecmp(asked.substr(start, comma - start).c_str(), driver) == 0) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

std::unique_ptr<Host> make_sdl_host(const HostOptions& options, std::string& why_not) {
  if (!has_display()) {
    why_not = "no display";
    return nullptr;
  }
  // Ctrl+C and SIGTERM are the host's to handle, as a stop of the machine.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without XDG_RUNTIME_DIR no Wayland compositor can be reached, and the
  // Wayland library, tried after X11, would only print its own line about
  // it: the drivers tried are then SDL's others, in its order.
  if (!is_set("XDG_RUNTIME_DIR") && !is_set("SDL_VIDEODRIVER"))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy", SDL_HINT_OVERRIDE);
  const bool started = [] {
    SystemAllocations system;
    return SDL_Init(SDL_INIT_VIDEO) == 0;
  }();
  if (!started) {
    why_not = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // Where no display answers (DISPLAY names a server that is not there),
  // SDL falls back to a video driver without a screen: a window nobody could
  // see or close. That is no display, unless the user asked for the driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (is_screenless(driver) && !asked_for(driver)) {
    const char* display = std::getenv("DISPLAY");
    why_not = display != nullptr && *display != '\0' ? std::string("no display answers at DISPLAY=") + display
                                                     : std::string("no display answers");
    SystemAllocations system;
    SDL_Quit();
    return nullptr;
  }
  auto host = std::make_unique<SdlHost>(options);
  if (!host->open_window(why_not)) return nullptr;
  return host;
}

}  // namespace host
