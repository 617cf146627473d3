#include "support/fake_drivers.h"

namespace testing_support {

FakeTalker::FakeTalker(machine::Pc& pc, std::uint16_t segment) {
  const machine::FarAddress block{segment, 0x0000};
  const machine::FarAddress entry{segment, 0x0400};
  pc.memory().write16(block.plus(4), entry.offset);
  pc.memory().write16(block.plus(6), entry.segment);
  const machine::FarAddress multiplex{segment, 0x0500};
  const machine::FarAddress previous = pc.vector(0x2F);
  pc.place_routine(multiplex, [&pc, block, previous](machine::Registers& r) {
    if (r.ax == 0xFBFB) {
      r.ax = 0;
      r.es = block.segment;
      r.bx = block.offset;
      return;
    }
    if (pc.has_routine(previous)) pc.far_call(previous, r);
  });
  pc.set_vector(0x2F, multiplex);
  pc.place_routine(entry, [this, &pc, block](machine::Registers& r) {
    functions_.push_back(r.al());
    if (r.al() == 7) {
      const std::uint8_t n = pc.memory().read8(block.plus(0x20));
      std::string text;
      for (std::uint32_t i = 0; i < n; ++i) text.push_back(static_cast<char>(pc.memory().read8(block.plus(0x21 + i))));
      spoken_.push_back(text);
    }
  });
}

}  // namespace testing_support
