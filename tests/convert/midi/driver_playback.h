#pragma once

// A converted song played to its end through the show's own CMF sequencer
// and voices, onto registers a test looks at.

#include <cstdint>
#include <vector>

#include "machine/fmdrv/opl_chip.h"

namespace convert_testing {

// False when the song never reached its end event.
bool play_through_driver(const std::vector<std::uint8_t>& cmf, machine::fmdrv::OplRegisters& chip);

// The key-ons that reach the chip when the song plays to its end: a voice's
// key-on bit rising, or a rhythm drum's bit in BDh. A note struck while its
// voice still sounds is no key-on.
int key_ons_of(const std::vector<std::uint8_t>& cmf);

}  // namespace convert_testing
