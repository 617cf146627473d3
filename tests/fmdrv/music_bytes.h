#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fm_testing {

// A CMF music block written event by event, each after its delay in ticks.
class MusicBytes {
 public:
  MusicBytes& delay(std::uint32_t ticks) {
    std::uint8_t groups[4];
    int n = 0;
    do {
      groups[n++] = static_cast<std::uint8_t>(ticks & 0x7F);
      ticks >>= 7;
    } while (ticks != 0 && n < 4);
    for (int i = n - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    return *this;
  }
  MusicBytes& on(std::uint32_t after, int channel, int key, int velocity = 100) {
    return delay(after).raw({static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                             static_cast<std::uint8_t>(velocity)});
  }
  MusicBytes& off(std::uint32_t after, int channel, int key) {
    return delay(after).raw({static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
  }
  MusicBytes& program(std::uint32_t after, int channel, int instrument) {
    return delay(after).raw({static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(instrument)});
  }
  MusicBytes& control(std::uint32_t after, int channel, int number, int value) {
    return delay(after).raw({static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
                             static_cast<std::uint8_t>(value)});
  }
  MusicBytes& bend(std::uint32_t after, int channel, int value14) {
    return delay(after).raw({static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(value14 & 0x7F),
                             static_cast<std::uint8_t>((value14 >> 7) & 0x7F)});
  }
  MusicBytes& end(std::uint32_t after) { return delay(after).raw({0xFF, 0x2F, 0x00}); }
  MusicBytes& raw(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

using InstrumentRecord = std::array<std::uint8_t, 16>;

// A steady sine: the modulator silent, the carrier loud and sustained.
inline InstrumentRecord sine_instrument() {
  return {0x00, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x0F, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0};
}

// A record whose bytes show where each one lands.
inline InstrumentRecord marked_instrument() {
  return {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x01, 0x02, 0x0E, 0, 0, 0, 0, 0};
}

}  // namespace fm_testing
