#include "machine/fmdrv/opl_chip.h"

#include <adplug/wemuopl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "machine/fmdrv/nuked_chip.h"
#include "machine/pc/clock.h"
#include "machine/pc/machine_end.h"

namespace machine::fmdrv {
namespace {

// Woody's emulator from the library, made mono: one short per sample.
class WoodyChip final : public OplChip {
 public:
  WoodyChip() : emulator_(kMixRate, true, false) { emulator_.init(); }

  void write(std::uint8_t reg, std::uint8_t value) override { emulator_.write(reg, value); }

  void reset() override { emulator_.init(); }

  void render(std::span<float> out) override {
    constexpr std::size_t kChunk = 512;
    constexpr float kScale = 1.0f / 32768.0f;
    buffer_.resize(kChunk);
    std::size_t done = 0;
    while (done < out.size()) {
      const std::size_t n = std::min(kChunk, out.size() - done);
      emulator_.update(buffer_.data(), static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) out[done + i] = static_cast<float>(buffer_[i]) * kScale;
      done += n;
    }
  }

 private:
  CWemuopl emulator_;
  std::vector<short> buffer_;
};

std::unique_ptr<OplChip> make_nuked() { return std::make_unique<NukedChip>(); }

std::unique_ptr<OplChip> make_woody() { return std::make_unique<WoodyChip>(); }

// libadplug's emulators: Nuked OPL3 as the accurate default, Woody's as the
// fast one (whose chips share some of their state, so it is rendered whole).
constexpr std::array kEmulators = {
    OplEmulator{"nuked", "accurate", make_nuked, true},
    OplEmulator{"woody", "fast", make_woody, false},
};

}  // namespace

std::span<const OplEmulator> opl_emulators() { return kEmulators; }

const OplEmulator* find_opl_emulator(std::string_view name) {
  for (const OplEmulator& e : kEmulators) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

std::unique_ptr<OplChip> make_opl_chip(std::string_view name) {
  const OplEmulator* emulator = name.empty() ? &kEmulators.front() : find_opl_emulator(name);
  if (emulator == nullptr) throw MachineFault("no OPL emulator is called \"" + std::string(name) + "\"");
  return emulator->make();
}

}  // namespace machine::fmdrv
