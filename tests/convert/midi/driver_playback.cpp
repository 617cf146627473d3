#include "convert/midi/driver_playback.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "machine/fmdrv/cmf_sequencer.h"
#include "machine/fmdrv/opl_voices.h"
#include "machine/pc/memory.h"

namespace convert_testing {

bool play_through_driver(const std::vector<std::uint8_t>& cmf, machine::fmdrv::OplRegisters& chip) {
  auto memory = std::make_unique<machine::Memory>();
  constexpr std::uint16_t kSegment = 0x2000;
  for (std::size_t i = 0; i < cmf.size(); ++i) memory->write8({kSegment, static_cast<std::uint16_t>(i)}, cmf[i]);
  machine::fmdrv::OplVoices voices(chip);
  voices.reset();
  bool ended = false;
  machine::fmdrv::CmfSequencer sequencer(*memory, voices, [&](std::uint8_t v) { ended = v == 0; });
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(cmf[at] | cmf[at + 1] << 8); };
  sequencer.set_instruments({kSegment, u16(6)}, u16(36));
  sequencer.start({kSegment, u16(8)});
  for (int tick = 0; tick < 10'000'000 && !ended; ++tick) sequencer.tick();
  return ended;
}

namespace {

class KeyOnCounter : public machine::fmdrv::OplRegisters {
 public:
  void write(std::uint8_t reg, std::uint8_t value) override {
    if (reg >= 0xB0 && reg <= 0xB8) {
      const bool on = (value & 0x20) != 0;
      if (on && !on_[reg - 0xB0]) ++key_ons;
      on_[reg - 0xB0] = on;
    } else if (reg == 0xBD) {
      for (int bit = 0; bit < 5; ++bit) {
        if ((value & (1 << bit)) != 0 && (drums_ & (1 << bit)) == 0) ++key_ons;
      }
      drums_ = value & 0x1F;
    }
  }
  int key_ons = 0;

 private:
  std::array<bool, 9> on_{};
  int drums_ = 0;
};

}  // namespace

int key_ons_of(const std::vector<std::uint8_t>& cmf) {
  KeyOnCounter chip;
  EXPECT_TRUE(play_through_driver(cmf, chip));
  return chip.key_ons;
}

}  // namespace convert_testing
