#pragma once

#include <memory>

#include "machine/pc/settings.h"

namespace register_log {
class OplRegisterLog;
}

namespace machine {

class Cpu;
class Pc;
class Resident;
namespace fmdrv {
class FmScore;
}  // namespace fmdrv
namespace runtime {
class Runtime;
}
namespace svga {
class Library;
}

// One whole machine, built from its settings as a PC was from its set-up:
// the PC, the resident drivers that the settings load (as AUTOEXEC.BAT
// did), then the program's language runtime and graphics library. The app,
// the tests and every host build their machine here.
//
// A host sees it through its HostFace (machine/host_face.h): the screen,
// the clock and its sound, the keyboard, the trace and the end, never the
// PC behind them. host::run_machine runs the program on it, bound to the
// program's thread.
class Machine {
 public:
  // Throws runtime::ProgramTooBig when DOS has no room left for the
  // program's data beside the drivers, MachineFault when the settings name
  // a part the machine does not have. The FM driver, when the settings
  // load it, reports every register write it gives its chip to `opl_log`,
  // when there is one; the log must outlive the machine. Given a score, the
  // FM driver renders none of its sound but notes in the score what would
  // make it (the export and --record render it from there on threads of
  // their own); the score must outlive the machine.
  explicit Machine(Settings settings, register_log::OplRegisterLog* opl_log = nullptr,
                   fmdrv::FmScore* fm_score = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Power off and on again: the PC back to its power-on state and the
  // drivers and the program loaded anew, with the same settings, log and
  // score, without building a new machine (its memory stays mapped). A run
  // on a reset machine is the run on a new one. What hosts attached to the
  // PC stays (see Pc::reset); the program's own state is the program's to
  // reset. Not while the program runs.
  void reset();

  const Settings& settings() const;
  Pc& pc() { return *pc_; }
  Cpu& cpu();
  runtime::Runtime& runtime() { return *runtime_; }
  svga::Library& library() { return *library_; }

  // The machine whose program runs on this thread: its runtime and its
  // graphics library are the ones the program's calls reach.
  static Machine& current();
  // Binds this thread's current machine while it lives.
  class Scope {
   public:
    explicit Scope(Machine& machine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Machine* previous_;
  };

 private:
  void load();

  register_log::OplRegisterLog* opl_log_;
  fmdrv::FmScore* fm_score_;
  std::unique_ptr<Pc> pc_;
  std::unique_ptr<Resident> fm_driver_, speech_driver_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::unique_ptr<svga::Library> library_;
};

}  // namespace machine
