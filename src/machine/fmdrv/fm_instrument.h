#pragma once

#include <array>
#include <cstdint>

namespace machine::fmdrv {

// A CMF instrument record: 16 bytes, of which the first 11 are OPL2
// register values for one voice.
struct Instrument {
  std::uint8_t modulator_character = 0;  // 20h: tremolo, vibrato, sustain, key scaling, multiplier
  std::uint8_t carrier_character = 0;
  std::uint8_t modulator_level = 0;  // 40h: key scaling level, output level
  std::uint8_t carrier_level = 0;
  std::uint8_t modulator_attack_decay = 0;  // 60h
  std::uint8_t carrier_attack_decay = 0;
  std::uint8_t modulator_sustain_release = 0;  // 80h
  std::uint8_t carrier_sustain_release = 0;
  std::uint8_t modulator_wave = 0;  // E0h
  std::uint8_t carrier_wave = 0;
  std::uint8_t feedback_connection = 0;  // C0h

  static Instrument from_record(const std::array<std::uint8_t, 16>& record);
  // What a channel plays before the song gives it an instrument: a plain,
  // soft organ-like tone.
  static Instrument fallback();

  bool operator==(const Instrument&) const = default;
};

inline constexpr std::uint32_t kInstrumentRecordBytes = 16;

}  // namespace machine::fmdrv
