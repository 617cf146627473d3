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
  std::int64_t end = -1;   // -1 while the part still grows
  std::int64_t known = 0;  // every write before this sample is in `writes`
  std::vector<FmEvent> writes;
  std::deque<std::vector<float>> rendered;  // the chip's samples from the handed-on end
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
        case FmEvent::Kind::write:
          open_->writes.push_back(e);
          break;
        case FmEvent::Kind::chip_reset:
          start_part(e.sample);
          new_part = true;
          break;
        case FmEvent::Kind::stage_start:
        case FmEvent::Kind::stage_cut:
          stage_events_.push_back(e);
          break;
      }
    }
    // Writes still to come take effect at the machine's next sample or later.
    open_->known = std::max(open_->known, until);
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
// was at the part's start, given the same writes at the same samples.
void ParallelSound::render(Part& part) {
  const std::unique_ptr<machine::fmdrv::OplChip> chip = machine::fmdrv::make_opl_chip(opl_);
  std::vector<FmEvent> writes;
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
      writes.insert(writes.end(), part.writes.begin() + static_cast<std::ptrdiff_t>(writes.size()), part.writes.end());
    }
    std::vector<float> block(static_cast<std::size_t>(until - pos));
    std::int64_t at = pos;
    auto render_to = [&](std::int64_t sample) {
      if (sample <= at) return;
      chip->render(std::span(block).subspan(static_cast<std::size_t>(at - pos), static_cast<std::size_t>(sample - at)));
      at = sample;
    };
    for (; next < writes.size() && writes[next].sample < until; ++next) {
      render_to(writes[next].sample);
      chip->write(writes[next].reg, writes[next].value);
    }
    render_to(until);
    pos = until;
    std::lock_guard lock(mutex_);
    part.rendered.push_back(std::move(block));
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

// The chip's next samples through the output stage, with the rest of the
// mix added as the machine's mixer adds it (the FM driver's sound first).
void ParallelSound::hand_on(const std::vector<float>& chip) {
  out_block_.assign(chip.size(), 0.0f);
  std::size_t done = 0;
  while (done < chip.size()) {
    const std::int64_t at = handed_on_ + static_cast<std::int64_t>(done);
    while (!stage_events_.empty() && stage_events_.front().sample <= at) {
      if (stage_events_.front().kind == FmEvent::Kind::stage_start) {
        stage_.start();
      } else {
        stage_.cut();
      }
      stage_events_.pop_front();
    }
    std::size_t n = chip.size() - done;
    if (!stage_events_.empty()) n = std::min(n, static_cast<std::size_t>(stage_events_.front().sample - at));
    stage_.pass(std::span(chip).subspan(done, n), std::span(out_block_).subspan(done, n));
    done += n;
  }
  for (std::size_t i = 0; i < chip.size(); ++i) out_block_[i] += mix_[mix_used_ + i];
  mix_used_ += chip.size();
  handed_on_ += static_cast<std::int64_t>(chip.size());
  if (mix_used_ >= mix_.size() / 2) {
    mix_.erase(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(mix_used_));
    mix_used_ = 0;
  }
  out_.write(out_block_);
}

}  // namespace host
