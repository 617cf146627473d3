#include "convert/midi/driver_playback.h"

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

}  // namespace convert_testing
