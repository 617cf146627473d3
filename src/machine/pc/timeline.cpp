#include "machine/pc/timeline.h"

#include <algorithm>

#include "machine/pc/machine_end.h"

namespace machine {

Timeline::Timeline() {
  static ImmediatePacer immediate;
  pacer_ = &immediate;
}

void Timeline::let_pass(Ticks duration) { wait_until(now() + std::max<Ticks>(duration, 0)); }

void Timeline::wait_until(Ticks target) {
  if (target > now()) {
    // The pacer is asked even when the rendering is past the target already:
    // the host sees every wait.
    pacer_->wait_until(*this, target);
    // A pacer that was asked to stop may come back before the target.
    const Ticks rendered = rendered_until();
    const Ticks reached = std::max(std::min(target, rendered), rendered - program_lag_);
    program_now_.store(std::max(now(), reached), std::memory_order_release);
  }
  for (auto& check : wait_checks_) check();
}

void Timeline::add_source(SoundSource* source) {
  std::lock_guard lock(mix_mutex_);
  sources_.push_back(source);
}

void Timeline::remove_source(SoundSource* source) {
  std::lock_guard lock(mix_mutex_);
  std::erase(sources_, source);
}

void Timeline::set_sink(SoundSink* sink) {
  std::lock_guard lock(mix_mutex_);
  sink_ = sink;
}

bool Timeline::audible() const {
  std::lock_guard lock(mix_mutex_);
  return sink_ != nullptr;
}

bool Timeline::busy() const {
  std::lock_guard lock(mix_mutex_);
  return std::any_of(sources_.begin(), sources_.end(), [](const SoundSource* s) { return s->busy(); });
}

void Timeline::render_locked(std::span<float> out, bool audible) {
  // Unheard, the sources only keep their state moving and the mix goes
  // nowhere: there is nothing to start from silence.
  if (audible) std::fill(out.begin(), out.end(), 0.0f);
  const std::int64_t first = samples_.load();
  for (SoundSource* s : sources_) s->render(first, out, audible);
  samples_.store(first + static_cast<std::int64_t>(out.size()));
}

void Timeline::advance_to(Ticks target) {
  {
    std::lock_guard lock(mix_mutex_);
    const std::int64_t goal = sample_at_tick(target);
    // Render in blocks of about 10 ms so the timer and the sound stay in step.
    constexpr std::int64_t kBlock = 512;
    while (samples_.load() < goal) {
      const auto n = static_cast<std::size_t>(std::min(kBlock, goal - samples_.load()));
      if (scratch_.size() < n) scratch_.resize(n);
      const std::span<float> block(scratch_.data(), n);
      render_locked(block, sink_ != nullptr);
      if (sink_) sink_->write(block);
    }
    rendered_.store(std::max(rendered_until(), target), std::memory_order_release);
  }
  for (auto& l : advance_listeners_) l(target);
}

void Timeline::render_next(std::span<float> out) {
  Ticks t;
  {
    std::lock_guard lock(mix_mutex_);
    render_locked(out, true);
    t = tick_of_sample(samples_.load());
    rendered_.store(std::max(rendered_until(), t), std::memory_order_release);
  }
  for (auto& l : advance_listeners_) l(t);
  notify();
}

void Timeline::rewind() {
  std::lock_guard lock(mix_mutex_);
  if (!sources_.empty()) throw MachineFault("the clock rewound under a sound source");
  rendered_.store(0, std::memory_order_release);
  program_now_.store(0, std::memory_order_release);
  samples_.store(0);
}

void Timeline::on_advance(std::function<void(Ticks)> listener) { advance_listeners_.push_back(std::move(listener)); }
void Timeline::on_wait_done(std::function<void()> check) { wait_checks_.push_back(std::move(check)); }

void Timeline::notify() {
  { std::lock_guard lock(wait_mutex_); }
  waited_.notify_all();
}

}  // namespace machine
