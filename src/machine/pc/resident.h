#pragma once

namespace machine {

// A resident driver (TSR) installed into the machine at boot: it lives as
// long as the machine and keeps its code on the vectors it took.
class Resident {
 public:
  virtual ~Resident() = default;
};

}  // namespace machine
