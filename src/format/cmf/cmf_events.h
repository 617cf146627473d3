#pragma once

#include <cstdint>

namespace cmf::events {

// CMF's own controllers, and the MIDI ones the driver obeys.
inline constexpr std::uint8_t kMarker = 0x66;       // its value to the status byte
inline constexpr std::uint8_t kRhythmMode = 0x67;   // 0 off, else on
inline constexpr std::uint8_t kTransposeUp = 0x68;  // the channel's notes, in 1/128 semitones
inline constexpr std::uint8_t kTransposeDown = 0x69;
inline constexpr std::uint8_t kAllSoundOff = 0x78;
inline constexpr std::uint8_t kAllNotesOff = 0x7B;
// FF 2F 00 ends the music.
inline constexpr std::uint8_t kMeta = 0xFF;
inline constexpr std::uint8_t kEndOfTrack = 0x2F;

// Data bytes after a status byte, for channel and system messages.
constexpr int data_bytes(std::uint8_t status) {
  switch (status >> 4) {
    case 0xC:
    case 0xD:
      return 1;
    case 0xF:
      return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    default:
      return 2;
  }
}

}  // namespace cmf::events
