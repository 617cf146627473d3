#pragma once

#include <cstdint>
#include <span>

#include "format/register_log/opl_register_log.h"
#include "machine/fmdrv/opl_chip.h"

namespace machine::fmdrv {

// The chip as the driver reaches it: every register write goes on to the
// chip and, when there is a log, into it with the sample it takes effect
// at; reset and render go straight to the chip.
class OplRegisterTap final : public OplChip {
 public:
  OplRegisterTap(OplChip& chip, register_log::OplRegisterLog* log) : chip_(chip), log_(log) {}

  // The next sample the chip renders: writes from now on take effect there.
  // The driver keeps it as machine time passes, heard or not.
  void set_sample(std::int64_t sample) { sample_ = sample; }
  void write(std::uint8_t reg, std::uint8_t value) override {
    chip_.write(reg, value);
    if (log_ != nullptr) log_->record({sample_, reg, value});
  }
  void render(std::span<float> out) override { chip_.render(out); }
  void reset() override { chip_.reset(); }

 private:
  OplChip& chip_;
  register_log::OplRegisterLog* log_;
  std::int64_t sample_ = 0;
};

}  // namespace machine::fmdrv
