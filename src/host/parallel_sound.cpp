#include "host/parallel_sound.h"

#include <algorithm>

#include "machine/fmdrv/opl_chip.h"

namespace host {

using machine::fmdrv::FmEvent;

namespace {
// What a thread renders before it hands it on: about a third of a second.
constexpr std::int64_t kBlockSamples = 16'384;
}  // namespace

// From one power-on reset of the chip to the next (or from the machine's
// start, or to its end).
struct ParallelSound::Part {
  std::int64_t start = 0;
  std::int64_t end = -1;                    // -1 while the part still grows
  std::int64_t known = 0;                   // every event before this sample is in `events`
  std::vector<FmEvent> events;              // the chip's writes, the output stage's changes
  std::deque<std::vector<float>> rendered;  // the sound through the output stage, from the handed-on end
  bool done = false;
};

ParallelSound::ParallelSound(machine::fmdrv::FmScore& score, std::int64_t first_sample, machine::SoundSink& out,
                             std::string opl, int threads, std::int64_t max_lead)
    : score_(score),
      out_(out),
      opl_(std::move(opl)),
      max_lead_(max_lead),
      received_(first_sample),
      handed_on_(first_sample) {
  start_part(first_sample);
  for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

ParallelSound::~ParallelSound() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queue_changed_.notify_all();
  known_changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int ParallelSound::parts() const {
  std::lock_guard lock(mutex_);
  return parts_made_;
}

// Called with mutex_ held.
void ParallelSound::start_part(std::int64_t at) {
  if (open_) {
    open_->end = at;
    open_->known = at;
  }
  open_ = std::make_shared<Part>();
  open_->start = at;
  open_->known = at;
  parts_.push_back(open_);
  waiting_.push_back(open_);
  ++parts_made_;
}

void ParallelSound::take_score(std::int64_t until) {
  const std::vector<FmEvent> events = score_.take();
  bool new_part = false;
  {
    std::lock_guard lock(mutex_);
    for (const FmEvent& e : events) {
      switch (e.kind) {
        case FmEvent::Kind::chip_reset:
          start_part(e.sample);
          new_part = true;
          break;
        default:
          open_->events.push_back(e);
          break;
      }
    }
    // Writes still to come take effect at the machine's next sample or later.
    open_->known = std::max(open_->known, until);
    // Its thread renders whole blocks: it need not hear of less.
    if (!new_part && open_->known - told_known_ < kBlockSamples) return;
    told_known_ = open_->known;
  }
  if (new_part) queue_changed_.notify_all();
  known_changed_.notify_all();
}

void ParallelSound::write(std::span<const float> mono) {
  received_ += static_cast<std::int64_t>(mono.size());
  take_score(received_);
  mix_.insert(mix_.end(), mono.begin(), mono.end());
  join(false);
  while (received_ - handed_on_ > max_lead_) join(true);
}

void ParallelSound::finish() {
  take_score(received_);
  {
    std::lock_guard lock(mutex_);
    open_->end = std::max(open_->start, received_);
    open_->known = open_->end;
  }
  known_changed_.notify_all();
  while (handed_on_ < received_) join(true);
}

void ParallelSound::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queue_changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    const std::shared_ptr<Part> part = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    render(*part);
    lock.lock();
  }
}

// One part on a chip of its own, fresh from power-on as the machine's chip
// was at the part's start, given the same writes at the same samples, and
// heard through an output stage of its own: the driver cuts the capacitor
// out as it resets the chip, so nothing of the stage's past is heard again.
void ParallelSound::render(Part& part) {
  const std::unique_ptr<machine::fmdrv::OplChip> chip = machine::fmdrv::make_opl_chip(opl_);
  machine::fmdrv::FmOutputStage stage;
  std::vector<FmEvent> events;
  std::vector<float> chip_out;
  std::size_t next = 0;
  std::int64_t pos = part.start;
  for (;;) {
    std::int64_t until = 0;
    {
      std::unique_lock lock(mutex_);
      // The open part in whole blocks, not as each bit of the machine's
      // time comes, unless the machine waits for it.
      known_changed_.wait(lock, [&] {
        return stopping_ || part.end >= 0 || part.known - pos >= kBlockSamples || (machine_waits_ && part.known > pos);
      });
      if (stopping_) return;
      if (part.end >= 0 && pos >= part.end) {
        part.done = true;
        break;
      }
      until = std::min(part.known, pos + kBlockSamples);
      events.insert(events.end(), part.events.begin() + static_cast<std::ptrdiff_t>(events.size()), part.events.end());
    }
    const auto n = static_cast<std::size_t>(until - pos);
    chip_out.resize(n);
    std::vector<float> heard(n, 0.0f);
    std::int64_t at = pos;
    auto render_to = [&](std::int64_t sample) {
      if (sample <= at) return;
      const auto from = static_cast<std::size_t>(at - pos);
      const auto count = static_cast<std::size_t>(sample - at);
      chip->render(std::span(chip_out).subspan(from, count));
      stage.pass(std::span(chip_out).subspan(from, count), std::span(heard).subspan(from, count));
      at = sample;
    };
    for (; next < events.size() && events[next].sample < until; ++next) {
      const FmEvent& e = events[next];
      render_to(e.sample);
      if (e.kind == FmEvent::Kind::write) {
        chip->write(e.reg, e.value);
      } else if (e.kind == FmEvent::Kind::stage_start) {
        stage.start();
      } else {
        stage.cut();
      }
    }
    render_to(until);
    pos = until;
    std::lock_guard lock(mutex_);
    part.rendered.push_back(std::move(heard));
    parts_changed_.notify_all();
  }
  parts_changed_.notify_all();
}

void ParallelSound::join(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) {
    machine_waits_ = true;
    known_changed_.notify_all();
    parts_changed_.wait(lock,
                        [this] { return parts_.empty() || !parts_.front()->rendered.empty() || parts_.front()->done; });
    machine_waits_ = false;
  }
  while (!parts_.empty()) {
    Part& first = *parts_.front();
    if (!first.rendered.empty()) {
      const std::vector<float> block = std::move(first.rendered.front());
      first.rendered.pop_front();
      lock.unlock();
      hand_on(block);
      lock.lock();
    } else if (first.done) {
      parts_.pop_front();
    } else {
      break;
    }
  }
}

// The FM driver's next samples with the rest of the mix added, as the
// machine's mixer adds it (the FM driver's sound first).
void ParallelSound::hand_on(const std::vector<float>& chip) {
  out_block_ = chip;
  for (std::size_t i = 0; i < chip.size(); ++i) out_block_[i] += mix_[i];
  mix_.erase(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(chip.size()));
  handed_on_.fetch_add(static_cast<std::int64_t>(chip.size()), std::memory_order_relaxed);
  out_.write(out_block_);
}

}  // namespace host
