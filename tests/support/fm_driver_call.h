#pragma once

#include <cstdint>

#include "machine/pc/pc.h"

namespace testing_support {

// One call of the resident FM driver through its vector, as the program makes
// it: the function in BX, its inputs in AX, CX and DX; the registers as the
// driver leaves them.
inline machine::Registers fm_driver_call(machine::Pc& pc, std::uint8_t vector, std::uint16_t function,
                                         std::uint16_t ax = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  machine::Registers r;
  r.bx = function;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc.interrupt(vector, r);
  return r;
}

}  // namespace testing_support
