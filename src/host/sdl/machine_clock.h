#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/record/recorder.h"
#include "machine/host_face.h"

namespace host {

// What makes machine time follow the wall clock: the sound device, whose
// callback renders the mix and so advances the machine; or, where no sound
// device opens, a thread that advances it in steps of about 10 ms, silently.
class MachineClock {
 public:
  // `recorder` (may be null) gets every sample rendered.
  MachineClock(machine::Timeline& timeline, Recorder* recorder);
  ~MachineClock();
  MachineClock(const MachineClock&) = delete;
  MachineClock& operator=(const MachineClock&) = delete;

  void start();
  // The machine has ended: what is rendered from now on is no part of the show.
  void stop_recording();
  // Stops the device or the thread; no callback runs after it returns.
  void stop();
  // How far machine time moves at once: the device's buffer, or the
  // wall clock's step.
  machine::Ticks step() const;
  // The machine time that the wall clock has reached: the machine runs
  // ahead of it by up to a sound buffer, rendered at once in the device's
  // callback, and moves on from the last callback's start with the wall
  // clock. What the window shows now.
  machine::Ticks shown_time() const;

 private:
  static void SDLCALL on_audio(void* self, Uint8* stream, int len);
  void run_wall_clock();

  machine::Timeline& timeline_;
  // The machine time and the wall time (steady clock, ns) at which the
  // last callback began.
  std::atomic<machine::Ticks> callback_ticks_{0};
  std::atomic<std::int64_t> callback_wall_ns_{0};
  std::atomic<Recorder*> recorder_;
  SDL_AudioDeviceID device_ = 0;
  int device_samples_ = 0;
  bool audio_subsystem_ = false;
  bool running_ = false;
  std::thread wall_clock_;
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
};

}  // namespace host
