#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace machine::fmdrv {

// One thing that happened to the FM driver's chip or its output stage, with
// the sample it takes effect at (counted from 0 at boot): a register write,
// the chip's power-on reset, the output capacitor started from rest or cut
// out.
struct FmEvent {
  enum class Kind : std::uint8_t { write, chip_reset, stage_start, stage_cut };
  std::int64_t sample = 0;
  Kind kind = Kind::write;
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
  bool operator==(const FmEvent&) const = default;
};

// The FM driver's sound as a score instead of samples. A driver given one
// renders nothing: everything its chip and output stage are told goes here,
// in order, and whoever takes the events renders the sound from them (on
// threads of its own, cut where the chip is reset). The chip's sound is a
// function of these events alone.
class FmScore {
 public:
  void add(const FmEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  // The events added since the last take, in order.
  std::vector<FmEvent> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<FmEvent> events_;
};

}  // namespace machine::fmdrv
