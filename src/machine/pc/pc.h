#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/pc/clock.h"
#include "machine/pc/console.h"
#include "machine/pc/cpu.h"
#include "machine/pc/dos.h"
#include "machine/pc/far_address.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/machine_end.h"
#include "machine/pc/memory.h"
#include "machine/pc/registers.h"
#include "machine/pc/settings.h"
#include "machine/pc/timeline.h"
#include "machine/pc/trace.h"
#include "machine/pc/vga.h"

namespace machine {

// The virtual PC: memory, the interrupt vector table with host routines at
// far addresses, the interrupt flag, the clock, the video card, the keyboard,
// DOS and the BIOS services. One Pc is one run of the machine; its processor
// is all that the program sees of it.
class Pc final : public Cpu {
 public:
  using Routine = std::function<void(Registers&)>;

  // Where the machine keeps its own code and data.
  static constexpr std::uint16_t kBiosDataSegment = 0x0040;
  static constexpr std::uint16_t kDosSegment = 0x0070;
  static constexpr std::uint16_t kRomSegment = 0xF000;
  static constexpr std::uint16_t kIretOffset = 0xFF53;  // the BIOS's lone IRET
  static constexpr std::uint16_t kFirstFreeSegment = 0x0800;

  explicit Pc(Settings settings);
  ~Pc() override;
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  const Settings& settings() const { return settings_; }
  Memory& memory() override { return *memory_; }
  Timeline& timeline() { return timeline_; }
  Trace& trace() { return trace_; }
  Vga& vga() { return vga_; }
  Keyboard& keyboard() { return keyboard_; }
  Dos& dos() { return *dos_; }
  Console& console() { return *console_; }

  // Places host code at a far address: an interrupt vector or a far call
  // that reaches that address runs it.
  void place_routine(FarAddress at, Routine routine);
  // Places host code in the machine's ROM and gives its address.
  FarAddress place_rom_routine(Routine routine);
  bool has_routine(FarAddress at) const;

  FarAddress vector(std::uint8_t n) const;
  void set_vector(std::uint8_t n, FarAddress handler);

  // The processor (see Cpu).
  void interrupt(std::uint8_t n, Registers& regs) override;
  void far_call(FarAddress target, Registers& regs) override;
  bool interrupts_enabled() const override { return interrupts_enabled_; }
  void set_interrupts_enabled(bool on) override { interrupts_enabled_ = on; }
  std::uint16_t flags() const override;
  void set_flags(std::uint16_t flags) override;

  // Lets machine time pass on the program's thread.
  void let_time_pass(Ticks duration) { timeline_.let_pass(duration); }
  // Waits for the start of the next vertical retrace of the current mode.
  void wait_vertical_retrace();

  // Ends the run: records the end, closes what DOS holds open and unwinds to the
  // host. Called by DOS terminate, the time limit and the host's stop.
  [[noreturn]] void end(ExitStatus status, const std::string& reason);
  // What the next DOS terminate means for the process: the program's
  // runtime says so before it terminates (its DOS exit code is always 0).
  void set_end_kind(ExitStatus status, std::string reason);
  [[noreturn]] void end_from_dos(std::uint8_t code);
  bool stop_requested() const;
  // The host asks the machine to stop (window closed, signal); the program's
  // thread ends at its next wait.
  void request_stop(ExitStatus status, std::string reason);

  // --until: machine time after which the run ends with status 3.
  void set_time_limit(Ticks limit) { time_limit_ = limit; }

  // Back to the state the constructor left: memory all zero, the clock at
  // 0, DOS with nothing open, the card, the keyboard, the vectors, no end
  // and no time limit. Only once the machine's drivers have gone (see
  // Machine::reset). What hosts attached stays: the pacer, the sink, the
  // trace's file and watchers, the listeners, the console's echo; the
  // trace's lines kept in memory go.
  void reset();

 private:
  static constexpr std::uint16_t kFirstRomOffset = 0x0100;
  static constexpr const char* kNormalEnd = "normal end";

  void power_on();
  void check_end_conditions();

  Settings settings_;
  std::unique_ptr<Memory> memory_;
  Timeline timeline_;
  Trace trace_;
  Vga vga_;
  Keyboard keyboard_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Console> console_;
  std::map<std::uint32_t, Routine> routines_;  // by linear address
  // The routine each vector last led to (its linear address and the
  // routine, which stays where it is in the map until a reset), looked up
  // again when the vector has moved: a waiting program's look at the
  // keyboard comes through here every millisecond.
  std::array<std::pair<std::uint32_t, const Routine*>, 256> by_vector_{};
  std::uint16_t next_rom_offset_ = kFirstRomOffset;
  bool interrupts_enabled_ = true;
  Ticks time_limit_ = -1;
  bool ended_ = false;
  ExitStatus end_status_ = ExitStatus::normal;
  std::string end_reason_ = kNormalEnd;
  mutable std::mutex stop_mutex_;
  // Set under stop_mutex_, read without it at every wait: a stop is rare.
  std::atomic<bool> stop_requested_{false};
  ExitStatus stop_status_ = ExitStatus::normal;
  std::string stop_reason_;
};

}  // namespace machine
