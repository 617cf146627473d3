#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace machine::fmdrv {

// Where OPL2 register writes go: the chip, or a recorder in tests.
class OplRegisters {
 public:
  virtual ~OplRegisters() = default;
  virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
};

// An emulated OPL2 chip sounding at the machine's mix rate.
class OplChip : public OplRegisters {
 public:
  // Adds the chip's next out.size() samples into out (about -1..1).
  virtual void render(std::span<float> out) = 0;
  // Power-on state: every register 0.
  virtual void reset() = 0;
  // Music starts: its output goes through the card's output capacitor.
  virtual void start_output() {}
  // The music was cut: what the chip still gives is let through as it is,
  // so that the cut is silent as soon as the chip is, with no capacitor
  // tail after it.
  virtual void cut_output() {}
};

// The chip emulator by its settings name: "woody" is the fast one; anything
// else is Nuked OPL3, the accurate default.
std::unique_ptr<OplChip> make_opl_chip(const std::string& name);

}  // namespace machine::fmdrv
