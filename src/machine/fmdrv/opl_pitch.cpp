#include "machine/fmdrv/opl_pitch.h"

#include <cmath>

#include "machine/pc/clock.h"

namespace machine::fmdrv {

OplPitch opl_pitch_of_note(double note) {
  const double hz = 440.0 * std::exp2((note - 69.0) / 12.0);
  for (int block = 0; block < 8; ++block) {
    const double f = std::round(hz * std::exp2(20 - block) / kMixRate);
    if (f <= 1023.0) return {static_cast<std::uint16_t>(f), static_cast<std::uint8_t>(block)};
  }
  return {1023, 7};
}

double opl_frequency(OplPitch p) { return p.f_number * static_cast<double>(kMixRate) / std::exp2(20 - p.block); }

}  // namespace machine::fmdrv
