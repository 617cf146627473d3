#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "machine/pc/far_address.h"

namespace machine {

// Real-mode memory: 1 MiB plus the 64 KiB that segment:offset arithmetic can
// reach above it (FFFF:FFFF is linear 10FFEFh). Every access of the program
// or a driver goes through here, so no input can reach host memory.
class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x110000;

  Memory();

  std::uint8_t read8(FarAddress a) const { return bytes_[a.linear()]; }
  void write8(FarAddress a, std::uint8_t v) { bytes_[a.linear()] = v; }
  // Words are little-endian; the second byte comes from offset + 1 of the
  // same segment (offset FFFFh wraps to 0000h).
  std::uint16_t read16(FarAddress a) const;
  void write16(FarAddress a, std::uint16_t v);

  std::uint8_t read_linear(std::uint32_t linear) const { return bytes_[linear % kSize]; }
  void write_linear(std::uint32_t linear, std::uint8_t v) { bytes_[linear % kSize] = v; }

  // Block copies between host and machine memory, byte by byte in linear
  // order; the linear address is taken modulo kSize so no copy leaves memory.
  void read_block(std::uint32_t linear, std::span<std::uint8_t> out) const;
  void write_block(std::uint32_t linear, std::span<const std::uint8_t> in);
  void write_string(FarAddress a, const std::string& s);
  // A zero-terminated string read from a, at most max_len bytes; the second
  // element tells whether the zero byte was found.
  std::pair<std::string, bool> read_zstring(FarAddress a, std::size_t max_len) const;
  void fill(std::uint32_t linear, std::size_t count, std::uint8_t v);
  // Every byte 0, as at power-on.
  void clear() { bytes_.fill(0); }

  // The one byte that an interrupt-driven driver and the program share
  // (the music status byte): touched atomically from both threads.
  std::atomic_ref<std::uint8_t> atomic_byte(FarAddress a) { return std::atomic_ref<std::uint8_t>(bytes_[a.linear()]); }

 private:
  alignas(64) std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace machine
