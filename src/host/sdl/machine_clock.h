#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/headless/recorder.h"
#include "machine/pc/timeline.h"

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
  bool has_sound() const { return device_ != 0; }

 private:
  static void SDLCALL on_audio(void* self, Uint8* stream, int len);
  void run_wall_clock();

  machine::Timeline& timeline_;
  std::atomic<Recorder*> recorder_;
  SDL_AudioDeviceID device_ = 0;
  bool audio_subsystem_ = false;
  bool running_ = false;
  std::thread wall_clock_;
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
};

}  // namespace host
