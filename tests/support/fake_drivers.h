#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/pc.h"

namespace testing_support {

// A stand-in speech driver: answers INT 2Fh AX=FBFBh with its block, and
// records the text of every function-7 call.
class FakeTalker {
 public:
  explicit FakeTalker(machine::Pc& pc, std::uint16_t segment = 0x9200);
  const std::vector<std::string>& spoken() const { return spoken_; }
  const std::vector<std::uint8_t>& functions() const { return functions_; }

 private:
  std::vector<std::string> spoken_;
  std::vector<std::uint8_t> functions_;
};

}  // namespace testing_support
