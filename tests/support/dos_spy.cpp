#include "support/dos_spy.h"

namespace testing_support {

DosSpy::DosSpy(machine::Pc& pc) : pc_(pc), dos_(pc.vector(0x21)) {
  const machine::FarAddress spy{0x9000, 0x0010};
  pc_.place_routine(spy, [this](machine::Registers& r) {
    Call c{r, {}};
    if (!(override_ && override_(r))) pc_.far_call(dos_, r);
    c.out = r;
    calls_.push_back(c);
  });
  pc_.set_vector(0x21, spy);
}

std::vector<DosSpy::Call> DosSpy::calls_of(std::uint8_t function) const {
  std::vector<Call> out;
  for (const Call& c : calls_) {
    if (c.in.ah() == function) out.push_back(c);
  }
  return out;
}

}  // namespace testing_support
