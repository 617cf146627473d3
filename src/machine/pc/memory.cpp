#include "machine/pc/memory.h"

#include <algorithm>

namespace machine {

Memory::Memory() = default;

std::uint16_t Memory::read16(FarAddress a) const {
  const std::uint16_t lo = read8(a);
  const std::uint16_t hi = read8(a.plus(1));
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

void Memory::write16(FarAddress a, std::uint16_t v) {
  write8(a, static_cast<std::uint8_t>(v & 0xFF));
  write8(a.plus(1), static_cast<std::uint8_t>(v >> 8));
}

// A block that stays below the top is one copy; one that wraps is copied a
// byte at a time, as the addresses go.
void Memory::read_block(std::uint32_t linear, std::span<std::uint8_t> out) const {
  const std::uint32_t start = linear % kSize;
  if (out.size() <= kSize - start) {
    std::copy_n(bytes_.begin() + start, out.size(), out.begin());
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = read_linear(static_cast<std::uint32_t>(linear + i));
}

void Memory::write_block(std::uint32_t linear, std::span<const std::uint8_t> in) {
  const std::uint32_t start = linear % kSize;
  if (in.size() <= kSize - start) {
    std::copy_n(in.begin(), in.size(), bytes_.begin() + start);
    return;
  }
  for (std::size_t i = 0; i < in.size(); ++i) write_linear(static_cast<std::uint32_t>(linear + i), in[i]);
}

void Memory::write_string(FarAddress a, const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    write8(a.plus(static_cast<std::uint32_t>(i)), static_cast<std::uint8_t>(s[i]));
}

std::pair<std::string, bool> Memory::read_zstring(FarAddress a, std::size_t max_len) const {
  std::string s;
  for (std::size_t i = 0; i < max_len; ++i) {
    const std::uint8_t b = read8(a.plus(static_cast<std::uint32_t>(i)));
    if (b == 0) return {s, true};
    s.push_back(static_cast<char>(b));
  }
  return {s, false};
}

void Memory::fill(std::uint32_t linear, std::size_t count, std::uint8_t v) {
  const std::uint32_t start = linear % kSize;
  if (count <= kSize - start) {
    std::fill_n(bytes_.begin() + start, count, v);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) write_linear(static_cast<std::uint32_t>(linear + i), v);
}

}  // namespace machine
