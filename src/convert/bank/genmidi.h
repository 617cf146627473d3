#pragma once

// An OPL2 General MIDI instrument bank in the GENMIDI format: "#OPL_II#",
// 175 records of 36 bytes (the 128 melodic programs, then the percussion
// sounds of keys 35 to 81), then 175 names of 32 bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace convert::bank {

inline constexpr int kMelodicPrograms = 128;
inline constexpr int kFirstPercussionKey = 35;
inline constexpr int kLastPercussionKey = 81;
inline constexpr int kPercussionSounds = kLastPercussionKey - kFirstPercussionKey + 1;
inline constexpr std::size_t kRecordBytes = 36;
inline constexpr std::size_t kNameBytes = 32;
inline constexpr std::size_t kBankBytes = 8 + (kMelodicPrograms + kPercussionSounds) * (kRecordBytes + kNameBytes);

// One operator's register values, as the bank stores them.
struct OplOperator {
  std::uint8_t character = 0;        // 20h: tremolo, vibrato, sustain, key scaling, multiplier
  std::uint8_t attack_decay = 0;     // 60h
  std::uint8_t sustain_release = 0;  // 80h
  std::uint8_t wave = 0;             // E0h
  std::uint8_t key_scale = 0;        // 40h bits 6-7, in place
  std::uint8_t level = 0;            // 40h bits 0-5: attenuation in 0.75 dB steps
  bool operator==(const OplOperator&) const = default;
};

// One two-operator voice.
struct OplVoice {
  OplOperator modulator, carrier;
  std::uint8_t feedback_connection = 0;  // C0h: bit 0 set = the operators add
  std::int16_t note_offset = 0;          // semitones added to the note played
  bool additive() const { return (feedback_connection & 1) != 0; }
  // No operator that is heard ever starts: an attack rate of 0 never rises.
  bool silent() const {
    const auto attack = [](const OplOperator& op) { return op.attack_decay >> 4; };
    return attack(carrier) == 0 && (!additive() || attack(modulator) == 0);
  }
  bool operator==(const OplVoice&) const = default;
};

struct BankInstrument {
  std::uint16_t flags = 0;
  std::uint8_t fine_tune = 128;  // the second voice's detune; 128 = none
  std::uint8_t fixed_note = 0;   // the note a fixed-pitch instrument always plays
  std::array<OplVoice, 2> voices{};
  std::string name;

  static constexpr std::uint16_t kFixedPitch = 0x0001;
  static constexpr std::uint16_t kTwoVoices = 0x0004;
  bool fixed_pitch() const { return (flags & kFixedPitch) != 0; }
  bool two_voices() const { return (flags & kTwoVoices) != 0; }
  // The first voice; the second sounds beside it where a voice is free.
  const OplVoice& voice() const { return voices[0]; }

  // The note a voice of the record sounds for a MIDI key: the fixed note or
  // the key, plus the voice's offset, an octave up (the bank's offsets were
  // set by ear for players that sound a GENMIDI note an octave above General
  // MIDI's), folded by octaves into 0..95, the range those players keep.
  int sounding_note(int key, int voice_index = 0) const;
};

struct Bank {
  std::array<BankInstrument, kMelodicPrograms> melodic{};
  std::array<BankInstrument, kPercussionSounds> percussion{};

  // The percussion sound of a General MIDI drum key, or none outside 35..81.
  const BankInstrument* percussion_for_key(int key) const;
};

// Either a bank or the cause.
struct BankResult {
  std::optional<Bank> bank;
  std::string error;
};

// The bank from the bytes of a GENMIDI lump.
BankResult parse_genmidi(std::span<const std::uint8_t> bytes);
// The bank from a file: a GENMIDI lump on its own (.op2), or a WAD that holds
// one.
BankResult load_bank_file(const std::filesystem::path& path);
// Where the bank that comes with the program lies: beside the installed
// program (../share/tambrix/GENMIDI.op2) wherever that folder is, else
// where the build put it.
std::filesystem::path default_bank_path();

}  // namespace convert::bank
