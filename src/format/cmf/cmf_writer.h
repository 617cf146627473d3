#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "format/cmf/cmf_song.h"

namespace cmf {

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

// The song's bytes as a CMF file: the header, the texts, the instrument
// block and the music block, in that order.
std::vector<std::uint8_t> encode(const Song& song);

}  // namespace cmf
