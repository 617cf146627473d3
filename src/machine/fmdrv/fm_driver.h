#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "machine/fmdrv/cmf_sequencer.h"
#include "machine/fmdrv/fm_output.h"
#include "machine/fmdrv/fm_score.h"
#include "machine/fmdrv/opl_chip.h"
#include "machine/fmdrv/opl_register_tap.h"
#include "machine/fmdrv/opl_voices.h"
#include "machine/pc/clock.h"
#include "machine/pc/far_address.h"
#include "machine/pc/registers.h"
#include "machine/pc/resident.h"
#include "machine/pc/timeline.h"

namespace machine {
class Pc;
}

namespace machine::fmdrv {

// The resident FM music driver: its functions on a software interrupt (BX
// = function), a CMF sequencer driven by its own timer, and an OPL2 chip
// mixed into the machine's sound through the card's output stage. The timer fires every divisor / 1,193,180
// s of machine time, at the sample where that time falls.
//
// The program calls in on its thread; the mixer renders on the sound
// device's thread in the window host. One mutex keeps the two apart; the
// music status byte, the one thing the program reads, is written atomically.
class FmDriver final : public Resident, public SoundSource {
 public:
  static constexpr std::uint16_t kParagraphs = 0x30;
  static constexpr std::uint16_t kSignatureOffset = 0x0103;
  static constexpr std::uint16_t kChannelTableOffset = 0x0110;
  static constexpr std::uint16_t kEntryOffset = 0x0180;
  static constexpr std::uint16_t kVersion = 0x0100;

  // Every register write goes to `log` too, when there is one. Given a
  // score, the driver renders no sound: its chip's writes and resets and
  // its output stage's changes go to the score instead.
  FmDriver(Pc& pc, std::uint16_t segment, std::uint8_t vector, register_log::OplRegisterLog* log = nullptr,
           FmScore* score = nullptr);
  ~FmDriver() override;
  FmDriver(const FmDriver&) = delete;
  FmDriver& operator=(const FmDriver&) = delete;

  void render(std::int64_t first_sample, std::span<float> out, bool audible) override;
  bool busy() const override;

  FarAddress entry() const { return {segment_, kEntryOffset}; }

 private:
  void call(Registers& r);
  void set_status_address(Registers& r);
  void set_instruments(Registers& r);
  void set_divisor(Registers& r);
  void play(Registers& r);
  void stop(Registers& r);
  void reset(Registers& r);
  void pause(Registers& r);
  void resume(Registers& r);

  void write_status(std::uint8_t value);
  void start_output();
  void cut_output();
  void note(FmEvent::Kind kind) {
    if (score_ != nullptr) score_->add({rendered_end_, kind});
  }
  Ticks now() const { return tick_of_sample(rendered_end_); }
  void restart_timer() { next_fire_ = now() + divisor_; }

  // The register log and the score alike, as the register tap reaches them.
  class Logs final : public register_log::OplRegisterLog {
   public:
    Logs(register_log::OplRegisterLog* log, FmScore* score) : log_(log), score_(score) {}
    bool any() const { return log_ != nullptr || score_ != nullptr; }
    void record(const register_log::OplWrite& w) override {
      if (log_ != nullptr) log_->record(w);
      if (score_ != nullptr) score_->add({w.sample, FmEvent::Kind::write, w.reg, w.value});
    }

   private:
    register_log::OplRegisterLog* log_;
    FmScore* score_;
  };

  Pc& pc_;
  std::uint16_t segment_;
  mutable std::mutex mutex_;
  FmScore* score_;
  Logs logs_;
  std::unique_ptr<OplChip> chip_;
  OplRegisterTap registers_;  // the chip as the voices and the output stage reach it
  FmOutput output_;
  OplVoices voices_;
  CmfSequencer sequencer_;
  FarAddress status_{};
  std::uint16_t system_clock_ = 0;
  Ticks divisor_ = 65'536;
  bool paused_ = false;
  Ticks next_fire_ = 0;
  std::int64_t rendered_end_ = 0;
};

// Installs the resident FM music driver into the machine, on the vector
// that the machine's settings give (80h by default), with "FMDRV" 00h at
// offset 0103h of its segment. Every register write it gives the chip goes
// to `log` too, when there is one; the log must outlive the driver.
// Given a score, the driver renders none of its sound (see FmDriver).
std::unique_ptr<Resident> install_fm_driver(Pc& pc, register_log::OplRegisterLog* log = nullptr,
                                            FmScore* score = nullptr);

}  // namespace machine::fmdrv
