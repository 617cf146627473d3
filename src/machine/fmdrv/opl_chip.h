#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace machine::fmdrv {

// Where OPL2 register writes go: the chip, or a recorder in tests.
class OplRegisters {
 public:
  virtual ~OplRegisters() = default;
  virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
};

// An emulated OPL2 chip sounding at the machine's mix rate. What the card
// does with its sound afterwards is the driver's output stage (FmOutput).
class OplChip : public OplRegisters {
 public:
  // The chip's next out.size() samples (about -1..1) into out.
  virtual void render(std::span<float> out) = 0;
  // Power-on state: every register 0.
  virtual void reset() = 0;
};

// One chip emulator the machine can be built with, by the name that
// --opl takes.
struct OplEmulator {
  const char* name;
  const char* description;  // what sets it apart, in a word or two
  std::unique_ptr<OplChip> (*make)();
  // Chips of it keep no state in common, and one reset is one just made:
  // the sound can be rendered in parts on chips of their own.
  bool renders_in_parts = false;
};

// Every emulator there is; the first is the default.
std::span<const OplEmulator> opl_emulators();
// The emulator of that name, or nothing.
const OplEmulator* find_opl_emulator(std::string_view name);
// A chip of the emulator of that name (empty: the default); a name that is
// not in the table is a machine fault.
std::unique_ptr<OplChip> make_opl_chip(std::string_view name);

}  // namespace machine::fmdrv
