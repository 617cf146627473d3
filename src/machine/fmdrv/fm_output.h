#pragma once

#include <array>
#include <span>

#include "machine/fmdrv/opl_chip.h"

namespace machine::fmdrv {

// The sound card's output stage after its chip: the output capacitor. The
// chip's half-sine waveforms carry a steady offset that a real card never
// let through, so while music plays the chip is heard through a one-pole
// high pass at about 20 Hz, below the lowest notes. The driver says when:
// music starts the capacitor from rest; a cut (a stop, a reset) lets what
// the chip still gives through as it is, so that the cut is silent as soon
// as the chip is, with no capacitor tail after it.
class FmOutputStage {
 public:
  void start();
  void cut() { through_capacitor_ = false; }
  // Adds what the stage makes of the chip's next samples into out.
  void pass(std::span<const float> chip, std::span<float> out);

 private:
  float without_dc(float in);

  float last_in_ = 0;
  float last_out_ = 0;
  // The last step, on an input that stayed the same, left the output as it
  // was: so will every step until the input changes.
  bool at_rest_ = false;
  bool through_capacitor_ = false;
};

// The chip heard through the output stage.
class FmOutput {
 public:
  explicit FmOutput(OplChip& chip) : chip_(chip) {}

  void start() { stage_.start(); }
  void cut() { stage_.cut(); }
  // Adds the chip's next out.size() samples into out.
  void render(std::span<float> out);

 private:
  OplChip& chip_;
  FmOutputStage stage_;
  std::array<float, 512> chip_out_{};
};

}  // namespace machine::fmdrv
