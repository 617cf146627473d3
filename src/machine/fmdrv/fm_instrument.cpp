#include "machine/fmdrv/fm_instrument.h"

namespace machine::fmdrv {

Instrument Instrument::from_record(const std::array<std::uint8_t, 16>& r) {
  return {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]};
}

Instrument Instrument::fallback() {
  Instrument i;
  i.modulator_character = 0x01;
  i.carrier_character = 0x01;
  i.modulator_level = 0x1F;
  i.carrier_level = 0x00;
  i.modulator_attack_decay = 0xF4;
  i.carrier_attack_decay = 0xF4;
  i.modulator_sustain_release = 0x45;
  i.carrier_sustain_release = 0x45;
  i.feedback_connection = 0x04;
  return i;
}

}  // namespace machine::fmdrv
