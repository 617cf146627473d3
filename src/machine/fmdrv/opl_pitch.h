#pragma once

#include <cstdint>

namespace machine::fmdrv {

// A voice's pitch as the chip takes it: frequency = f_number x 49,716 /
// 2^(20 - block).
struct OplPitch {
  std::uint16_t f_number = 0;  // 0..1023
  std::uint8_t block = 0;      // 0..7
};

// The pitch of a MIDI note number (69 = A4 = 440 Hz), fractional notes
// allowed; the lowest block that holds the F-number keeps the most precision.
OplPitch opl_pitch_of_note(double note);
double opl_frequency(OplPitch p);

}  // namespace machine::fmdrv
