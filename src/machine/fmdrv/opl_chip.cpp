#include "machine/fmdrv/opl_chip.h"

#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <vector>

#include "machine/pc/clock.h"

namespace machine::fmdrv {
namespace {

// One of the library's emulators. Nuked's update() writes two shorts per
// sample (left, right) even for OPL2 music; the fast one, made mono, writes
// one. The two halves of a stereo pair are averaged.
class AdplugChip final : public OplChip {
 public:
  AdplugChip(std::unique_ptr<Copl> emulator, int shorts_per_sample)
      : emulator_(std::move(emulator)), shorts_per_sample_(shorts_per_sample) {
    emulator_->init();
  }

  void write(std::uint8_t reg, std::uint8_t value) override { emulator_->write(reg, value); }

  void reset() override {
    emulator_->init();
    cut_output();
  }

  void start_output() override {
    last_in_ = 0;
    last_out_ = 0;
    through_capacitor_ = true;
  }

  void cut_output() override { through_capacitor_ = false; }

  void render(std::span<float> out) override {
    constexpr std::size_t kChunk = 512;
    constexpr float kScale = 1.0f / 32768.0f;
    buffer_.resize(kChunk * static_cast<std::size_t>(shorts_per_sample_));
    std::size_t done = 0;
    while (done < out.size()) {
      const std::size_t n = std::min(kChunk, out.size() - done);
      emulator_->update(buffer_.data(), static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        const float sample = shorts_per_sample_ == 2
                                 ? static_cast<float>(buffer_[2 * i] + buffer_[2 * i + 1]) * (0.5f * kScale)
                                 : static_cast<float>(buffer_[i]) * kScale;
        out[done + i] += through_capacitor_ ? without_dc(sample) : sample;
      }
      done += n;
    }
  }

 private:
  // The sound card's output capacitor: the half-sine waveforms carry a
  // steady offset that a real card never let through. A one-pole high pass
  // at about 20 Hz, below the lowest notes.
  float without_dc(float in) {
    constexpr float kPole = 0.99747f;
    const float out = in - last_in_ + kPole * last_out_;
    last_in_ = in;
    last_out_ = out;
    return out;
  }

  std::unique_ptr<Copl> emulator_;
  int shorts_per_sample_;
  std::vector<short> buffer_;
  float last_in_ = 0;
  float last_out_ = 0;
  bool through_capacitor_ = false;
};

}  // namespace

std::unique_ptr<OplChip> make_opl_chip(const std::string& name) {
  if (name == "woody") {
    return std::make_unique<AdplugChip>(std::make_unique<CWemuopl>(kMixRate, true, false), 1);
  }
  return std::make_unique<AdplugChip>(std::make_unique<CNemuopl>(kMixRate), 2);
}

}  // namespace machine::fmdrv
