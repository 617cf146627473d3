#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "machine/pc/clock.h"

namespace machine {

// Something that makes sound, or runs on the machine's time (the FM driver's
// timer). The mixer asks it for consecutive runs of samples at kMixRate.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Adds samples first_sample .. first_sample + out.size() - 1 into out.
  // When nobody will hear them (audible false) the source only keeps its
  // state moving and need not write anything.
  virtual void render(std::int64_t first_sample, std::span<float> out, bool audible) = 0;
  // Whether the source has something to do: music running, speech queued.
  // A machine where nothing is busy and no key can come is idle for good.
  virtual bool busy() const { return false; }
};

// Where mixed sound goes: a WAV file, a sound device, or nowhere.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void write(std::span<const float> mono) = 0;
};

// How machine time passes, chosen by the host. Headless: at once. Window:
// with the wall clock, sound rendered by the device's callback.
class Pacer {
 public:
  virtual ~Pacer() = default;
  // The program's thread waits here until the rendering reaches `target`
  // (Timeline::rendered_until), which it may have done already.
  virtual void wait_until(class Timeline& timeline, Ticks target) = 0;
};

// The machine's one clock and its mixer. Only the machine lets time pass.
class Timeline {
 public:
  Timeline();

  // The machine time that the program has reached: where its last wait
  // ended. Its waits are counted from here.
  Ticks now() const { return program_now_.load(std::memory_order_acquire); }
  // How far the sound (and the machine's timer with it) has been rendered:
  // never behind now(). Headless they are the same; where a sound device
  // renders in steps of its buffer, the rendering runs up to one step ahead.
  Ticks rendered_until() const { return rendered_.load(std::memory_order_acquire); }
  // How far the program's time may stay behind the rendering when its wait
  // ends (0: not at all, the wait ends at the rendering's time). Where the
  // rendering moves in steps, a wait that ends within one step ends at its
  // own target, so the program's waits keep their lengths; a program that
  // fell further behind catches up to within this.
  void set_program_lag(Ticks lag) { program_lag_ = lag; }

  // The program's thread lets `duration` ticks of machine time pass. Checks
  // the machine's end conditions afterwards (may throw MachineEnd).
  void let_pass(Ticks duration);
  void wait_until(Ticks target);

  void set_pacer(Pacer* pacer) { pacer_ = pacer; }
  void add_source(SoundSource* source);
  void remove_source(SoundSource* source);
  void set_sink(SoundSink* sink);
  bool audible() const;
  // Whether any source is busy (see SoundSource::busy).
  bool busy() const;

  // Renders and advances machine time to `target` (headless pacer), sending
  // the mix to the sink when there is one.
  void advance_to(Ticks target);
  // Renders the next out.size() samples into out and advances machine time
  // by them (a sound device's callback).
  void render_next(std::span<float> out);

  // Machine time back to 0, nothing rendered. Only once every source has
  // gone (the drivers are rebuilt with the machine); the pacer, the sink and
  // the listeners stay.
  void rewind();

  // Called on the advancing thread after every advance, with the new time.
  void on_advance(std::function<void(Ticks)> listener);
  // Checked on the program's thread after each wait; may throw MachineEnd.
  void on_wait_done(std::function<void()> check);

  // Lets a waiting program thread see a new time (window host).
  void notify();
  std::int64_t samples_rendered() const { return samples_.load(); }

 private:
  void render_locked(std::span<float> out, bool audible);

  std::atomic<Ticks> rendered_{0};
  std::atomic<Ticks> program_now_{0};
  Ticks program_lag_ = 0;
  std::atomic<std::int64_t> samples_{0};
  Pacer* pacer_ = nullptr;
  mutable std::recursive_mutex mix_mutex_;
  std::vector<SoundSource*> sources_;
  SoundSink* sink_ = nullptr;
  std::vector<std::function<void(Ticks)>> advance_listeners_;
  std::vector<std::function<void()>> wait_checks_;
  std::vector<float> scratch_;
  std::mutex wait_mutex_;
  std::condition_variable waited_;
  friend class BlockingPacer;

 public:
  // For pacers that block: waits on the timeline's condition variable.
  template <class Pred>
  void block_until(Pred pred) {
    std::unique_lock lock(wait_mutex_);
    waited_.wait(lock, pred);
  }
};

// Headless: each wait advances machine time at once.
class ImmediatePacer : public Pacer {
 public:
  void wait_until(Timeline& timeline, Ticks target) override { timeline.advance_to(target); }
};

}  // namespace machine
