#include "machine/fmdrv/fm_output.h"

#include <algorithm>

namespace machine::fmdrv {

void FmOutputStage::start() {
  last_in_ = 0;
  last_out_ = 0;
  at_rest_ = false;
  through_capacitor_ = true;
}

void FmOutputStage::pass(std::span<const float> chip, std::span<float> out) {
  for (std::size_t i = 0; i < chip.size(); ++i) out[i] += through_capacitor_ ? without_dc(chip[i]) : chip[i];
}

// On a steady input (a silence) the output decays until rounding holds it
// at a denormal, where every further step would give the same value again
// at many times the cost of a normal one: that step is skipped.
float FmOutputStage::without_dc(float in) {
  constexpr float kPole = 0.99747f;
  if (at_rest_ && in == last_in_) return last_out_;
  const float out = in - last_in_ + kPole * last_out_;
  at_rest_ = in == last_in_ && out == last_out_;
  last_in_ = in;
  last_out_ = out;
  return out;
}

void FmOutput::render(std::span<float> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::span<float> chip_out(chip_out_.data(), std::min(chip_out_.size(), out.size() - done));
    chip_.render(chip_out);
    stage_.pass(chip_out, out.subspan(done));
    done += chip_out.size();
  }
}

}  // namespace machine::fmdrv
