#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace cmf {

// One 16-byte instrument record: modulator/carrier 20h, 23h, 40h, 43h, 60h,
// 63h, 80h, 83h, E0h, E3h, then C0h, then 5 unused bytes.
struct Instrument {
  std::array<std::uint8_t, 16> bytes{};
};

// The OPL2 register values of one two-operator voice, by register.
struct Operators {
  std::uint8_t mod_20 = 0, car_23 = 0;  // tremolo, vibrato, sustain, KSR, multiple
  std::uint8_t mod_40 = 0, car_43 = 0;  // key scale level, output level
  std::uint8_t mod_60 = 0, car_63 = 0;  // attack, decay
  std::uint8_t mod_80 = 0, car_83 = 0;  // sustain level, release
  std::uint8_t mod_e0 = 0, car_e3 = 0;  // waveform
  std::uint8_t c0 = 0;                  // feedback, connection
};

Instrument make_instrument(const Operators& op);

// Builds a CMF music block: MIDI-like events, each after a variable-length
// delta time in ticks. Channels are 0..15.
class MusicBuilder {
 public:
  MusicBuilder& note_on(std::uint32_t delta, int channel, int note, int velocity);
  MusicBuilder& note_off(std::uint32_t delta, int channel, int note, int velocity = 0);
  MusicBuilder& program(std::uint32_t delta, int channel, int instrument);
  MusicBuilder& controller(std::uint32_t delta, int channel, int number, int value);
  MusicBuilder& pitch_bend(std::uint32_t delta, int channel, int value14);
  MusicBuilder& marker(std::uint32_t delta, int value);  // controller 66h
  MusicBuilder& rhythm(std::uint32_t delta, bool on);    // controller 67h
  MusicBuilder& end(std::uint32_t delta);                // FF 2F 00
  MusicBuilder& delta(std::uint32_t ticks);              // a delta time alone
  MusicBuilder& raw(const std::vector<std::uint8_t>& bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void event(std::uint32_t delta, std::initializer_list<int> data);
  std::vector<std::uint8_t> bytes_;
};

// The MIDI variable-length form of a delta time: 7 bits a byte, high first,
// bit 7 set on every byte but the last.
std::vector<std::uint8_t> variable_length(std::uint32_t value);

struct Song {
  std::uint16_t version = 0x0101;
  std::uint16_t ticks_per_quarter = 48;
  std::uint16_t ticks_per_second = 96;
  std::string title, composer, remarks;  // empty: offset 0
  std::vector<Instrument> instruments;
  std::vector<std::uint8_t> music;
  // Place the instrument block at an odd offset (else an even one), the
  // music right after it.
  bool odd_instrument_offset = false;
  std::uint16_t tempo = 120;
  // Channels marked in the channel-in-use table; when empty, the channels
  // that the music block's channel events name.
  std::vector<int> channels_in_use;
};

inline constexpr std::size_t header_size = 40;
inline constexpr std::size_t instrument_size = 16;

std::vector<std::uint8_t> encode(const Song& song);

}  // namespace cmf
