#include "program/drivers/far_memory.h"

#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"

std::uint16_t far_normal_segment(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(segment + (offset >> 4));
}

std::uint16_t far_normal_offset(std::uint16_t offset) { return static_cast<std::uint16_t>(offset & 0x000F); }

std::uint16_t far_peek_byte(std::int32_t segment, std::int32_t offset) {
  const machine::FarAddress at{static_cast<std::uint16_t>(segment & 0xFFFF),
                               static_cast<std::uint16_t>(offset & 0xFFFF)};
  return rt::current().pc().memory().read8(at);
}
