#pragma once

#include <cstdint>

namespace machine {

// The register set that a software interrupt or a far call sees.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t bp = 0, si = 0, di = 0;
  std::uint16_t ds = 0, es = 0;
  std::uint16_t flags = 0x0202;  // bit 1 is always set; bit 9: interrupts on

  static constexpr std::uint16_t kCarry = 0x0001;
  static constexpr std::uint16_t kZero = 0x0040;
  static constexpr std::uint16_t kInterrupt = 0x0200;

  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx & 0xFF); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }

  bool carry() const { return (flags & kCarry) != 0; }
  void set_carry(bool on) { flags = static_cast<std::uint16_t>(on ? (flags | kCarry) : (flags & ~kCarry)); }
  bool zero() const { return (flags & kZero) != 0; }
  void set_zero(bool on) { flags = static_cast<std::uint16_t>(on ? (flags | kZero) : (flags & ~kZero)); }

  // DOS reports failure with carry set and the error code in AX.
  void fail(std::uint16_t dos_error) {
    ax = dos_error;
    set_carry(true);
  }
  void succeed() { set_carry(false); }
};

}  // namespace machine
