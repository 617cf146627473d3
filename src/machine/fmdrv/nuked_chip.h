#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "machine/fmdrv/opl_chip.h"

namespace machine::fmdrv {

// Nuked OPL3 (from libadplug) driven as an OPL2 at the machine's mix rate,
// sample for sample as the library's own wrapper drives it: writes go
// through the chip's write queue, and each output sample is one chip
// sample of its left output. (The right output of voices 0 to 5 is the left
// one sample later: their average would lose the treble.)
//
// While nothing can sound the chip idles. Once every key is off, every
// envelope has reached full attenuation, no operator has tremolo on, the
// write queue has long been empty and the output is zero, all that still
// moves inside the chip is a handful of free-running counters (its timer,
// the tremolo and vibrato positions, the noise generator and the write
// queue's clock). When the chip has been seen, over a stretch of real
// rendering, to change in nothing but those counters and exactly as
// `advance_silent_counters` moves them, it stops synthesising: it gives
// zeros and moves the counters alone. The next write or reset wakes it in
// exactly the state that rendering every sample would have left, so not a
// single sample of what it renders differs.
class NukedChip final : public OplChip {
 public:
  NukedChip();
  ~NukedChip() override;
  NukedChip(const NukedChip&) = delete;
  NukedChip& operator=(const NukedChip&) = delete;

  void write(std::uint8_t reg, std::uint8_t value) override;
  void render(std::span<float> out) override;
  void reset() override;

  bool idle() const { return idle_; }
  // Samples given while idle since the chip was made.
  std::int64_t idle_samples() const { return idle_samples_; }

  // How long the chip must be seen silent, moving only its counters and as
  // they are expected to move, before it idles: longer than any stretch in
  // which the tremolo depth stays the same.
  static constexpr std::int64_t kProofSamples = 4096;

 private:
  struct State;

  bool nothing_can_sound() const;
  void watch_for_silence(std::span<const short> rendered, std::int64_t samples);
  void leave_idle();

  std::unique_ptr<State> state_;
  bool idle_ = false;
  std::int64_t idle_samples_ = 0;
  std::int64_t since_write_ = 0;  // samples rendered since the last write
  std::uint8_t registers_[256] = {};
};

}  // namespace machine::fmdrv
