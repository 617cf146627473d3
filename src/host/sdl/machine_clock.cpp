#include "host/sdl/machine_clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>

#include "host/sdl/system_allocations.h"

namespace host {

namespace {

// The sound libraries under SDL write their own complaints to standard error
// while they look for a device; the host says in one line what came of it.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

constexpr int kWallClockStepMs = 10;

std::int64_t wall_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

MachineClock::MachineClock(machine::Timeline& timeline, Recorder* recorder) : timeline_(timeline), recorder_(recorder) {
  SystemAllocations system;
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "tambrix: no sound (%s); the show goes on silently\n", SDL_GetError());
    return;
  }
  audio_subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = machine::kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // About 41 ms: the machine runs in steps of this, and the chip renders in
  // bursts of it (the longer the burst, the less its cost a sample); the
  // window shows each screen at its own time all the same.
  want.samples = 2048;
  want.callback = &MachineClock::on_audio;
  want.userdata = this;
  // No allowed changes: SDL converts the machine's mix to whatever the device takes.
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  device_samples_ = have.samples;
  quiet.reset();
  if (device_ == 0) {
    std::fprintf(stderr, "tambrix: no sound device (%s); the show goes on silently\n", SDL_GetError());
  }
}

MachineClock::~MachineClock() {
  stop();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MachineClock::start() {
  if (running_) return;
  running_ = true;
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
    return;
  }
  // Without a device nobody renders for the recorder but this thread.
  if (recorder_.load() != nullptr) timeline_.set_sink(recorder_.load());
  stop_ = false;
  wall_clock_ = std::thread([this] { run_wall_clock(); });
}

void MachineClock::stop() {
  if (!running_) return;
  running_ = false;
  if (device_ != 0) {
    // Closing waits for a callback that is running; pausing alone would not.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stop_cv_.notify_all();
  wall_clock_.join();
  stop_recording();
}

void MachineClock::stop_recording() {
  if (recorder_.exchange(nullptr) != nullptr && device_ == 0) timeline_.set_sink(nullptr);
}

void MachineClock::on_audio(void* self, Uint8* stream, int len) {
  auto* clock = static_cast<MachineClock*>(self);
  // The device's buffer holds floats: SDL asked for them above.
  std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
  clock->callback_ticks_.store(clock->timeline_.rendered_until(), std::memory_order_relaxed);
  clock->callback_wall_ns_.store(wall_now_ns(), std::memory_order_release);
  clock->timeline_.render_next(out);
  if (Recorder* r = clock->recorder_.load()) r->write(out);
}

machine::Ticks MachineClock::step() const {
  if (device_ != 0) return machine::tick_of_sample(device_samples_) + 1;
  return machine::milliseconds(kWallClockStepMs) + 1;
}

machine::Ticks MachineClock::shown_time() const {
  const machine::Ticks now = timeline_.rendered_until();
  if (device_ == 0) return now;
  const std::int64_t wall_ns = callback_wall_ns_.load(std::memory_order_acquire);
  if (wall_ns == 0) return now;
  // A device that stalled for longer is no clock to go by.
  constexpr std::int64_t kLongest = 10'000'000'000;
  const std::int64_t since_ns = std::clamp<std::int64_t>(wall_now_ns() - wall_ns, 0, kLongest);
  const machine::Ticks reached =
      callback_ticks_.load(std::memory_order_relaxed) + since_ns * machine::kTicksPerSecond / 1'000'000'000;
  return std::min(reached, now);
}

void MachineClock::run_wall_clock() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const machine::Ticks base = timeline_.rendered_until();
  auto next = start;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    next += std::chrono::milliseconds(kWallClockStepMs);
    if (stop_cv_.wait_until(lock, next, [this] { return stop_; })) break;
    lock.unlock();
    const auto elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
    timeline_.advance_to(base + elapsed_us * machine::kTicksPerSecond / 1'000'000);
    timeline_.notify();
    lock.lock();
  }
}

}  // namespace host
