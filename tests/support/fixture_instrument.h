#pragma once

#include "format/cmf/cmf_writer.h"

namespace testing_support {

// The instrument of the test songs: an organ of two added sine operators,
// a quick attack, held as long as its key.
inline cmf::Instrument fixture_instrument() {
  cmf::Operators op;
  op.mod_20 = 0x21;
  op.car_23 = 0x21;
  op.mod_40 = 0x10;
  op.mod_60 = 0xF2;
  op.car_63 = 0xF2;
  op.mod_80 = 0x44;
  op.car_83 = 0x44;
  op.c0 = 0x06;
  return cmf::make_instrument(op);
}

}  // namespace testing_support
