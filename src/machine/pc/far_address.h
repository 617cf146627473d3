#pragma once

#include <compare>
#include <cstdint>

namespace machine {

// A real-mode address: the location is segment x 16 + offset.
struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  constexpr std::uint32_t linear() const { return (std::uint32_t{segment} << 4) + std::uint32_t{offset}; }
  // The same segment with the offset moved on, wrapping inside the segment as
  // the processor's 16-bit offset arithmetic does.
  constexpr FarAddress plus(std::uint32_t delta) const { return {segment, static_cast<std::uint16_t>(offset + delta)}; }
  constexpr auto operator<=>(const FarAddress&) const = default;
};

}  // namespace machine
