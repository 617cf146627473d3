#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/pc/pc.h"

namespace testing_support {

// Takes over INT 21h in front of DOS: records every call's registers and can
// change what DOS answers, then hands back to DOS as a TSR would.
class DosSpy {
 public:
  struct Call {
    machine::Registers in;
    machine::Registers out;
  };
  // Returns true when it answered the call itself (DOS is not called then).
  using Override = std::function<bool(machine::Registers&)>;

  explicit DosSpy(machine::Pc& pc);
  void set_override(Override o) { override_ = std::move(o); }
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls_of(std::uint8_t function) const;

 private:
  machine::Pc& pc_;
  machine::FarAddress dos_;
  Override override_;
  std::vector<Call> calls_;
};

}  // namespace testing_support
