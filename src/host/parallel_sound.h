#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "machine/fmdrv/fm_output.h"
#include "machine/fmdrv/fm_score.h"
#include "machine/host_face.h"

namespace host {

// The machine's sound with its FM chip rendered on threads of its own, for
// a host that runs the machine faster than real time (the export,
// --record). The machine's FM driver notes in a score what its chip is told
// instead of rendering it; the mix that comes here holds the rest (the
// speech). The FM driver puts its chip through a power-on reset before
// every song, so from each reset on the chip's sound is a function of the
// writes that follow alone: the sound is cut there into parts, each part
// rendered on a fresh chip by one of the threads while the machine runs on,
// and the parts joined in order, through the card's output stage, into the
// mix, which goes to `out` as the machine would have made it, sample for
// sample.
//
// The machine may run at most kMaxLead samples ahead of the sound handed
// on; it waits here when it is that far ahead. All of the sound held (the
// chip's rendered but not handed on, the mix waiting for it) lies in that
// stretch, so it stays under 8 bytes a sample of it.
class ParallelSound final : public machine::SoundSink {
 public:
  // About 11 minutes of the machine's time.
  static constexpr std::int64_t kMaxLead = std::int64_t{1} << 25;

  // `first_sample`: the machine's sample of the first mix that comes here;
  // `opl`: the chip emulator by name (--opl); `threads`: at least 1.
  ParallelSound(machine::fmdrv::FmScore& score, std::int64_t first_sample, machine::SoundSink& out, std::string opl,
                int threads, std::int64_t max_lead = kMaxLead);
  ~ParallelSound() override;
  ParallelSound(const ParallelSound&) = delete;
  ParallelSound& operator=(const ParallelSound&) = delete;

  // The machine's next samples, on its thread.
  void write(std::span<const float> mono) override;
  // The machine has ended: the rest of the sound rendered and handed on.
  void finish();

  // Into how many parts the sound has been cut so far.
  int parts() const;
  int threads() const { return static_cast<int>(workers_.size()); }
  // How much of the machine's time has been handed on, from any thread.
  double seconds_done() const {
    return static_cast<double>(handed_on_.load(std::memory_order_relaxed)) / machine::kMixRate;
  }

 private:
  struct Part;

  void take_score(std::int64_t until);
  void start_part(std::int64_t at);
  void work();
  void render(Part& part);
  // Hands on what the first parts have rendered; waits for some when asked.
  void join(bool wait);
  void hand_on(const std::vector<float>& chip);

  machine::fmdrv::FmScore& score_;
  machine::SoundSink& out_;
  std::string opl_;
  std::int64_t max_lead_;

  // Shared with the threads, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable queue_changed_;      // for the threads without a part
  std::condition_variable known_changed_;      // for the thread of the open part
  std::condition_variable parts_changed_;      // for the machine's thread
  std::deque<std::shared_ptr<Part>> parts_;    // not yet handed on, in order
  std::deque<std::shared_ptr<Part>> waiting_;  // not yet taken by a thread
  std::shared_ptr<Part> open_;                 // the last part, still growing
  int parts_made_ = 0;
  std::int64_t told_known_ = 0;  // the open part's `known` when its thread was last told
  bool machine_waits_ = false;   // for the sound: the open part then renders what it can
  bool stopping_ = false;

  // The machine's thread's own.
  std::int64_t received_ = 0;  // the machine's samples that have come here
  std::atomic<std::int64_t> handed_on_{0};
  std::deque<float> mix_;  // from handed_on_ on; freed as it is handed on
  std::vector<float> out_block_;

  std::vector<std::thread> workers_;
};

}  // namespace host
