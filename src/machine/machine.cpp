#include "machine/machine.h"

#include "machine/fmdrv/fm_driver.h"
#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "machine/svga/library.h"
#include "machine/talker/talker.h"

namespace machine {

namespace {
thread_local Machine* g_current = nullptr;
}  // namespace

Machine::Machine(Settings settings, register_log::OplRegisterLog* opl_log, fmdrv::FmScore* fm_score)
    : opl_log_(opl_log), fm_score_(fm_score), pc_(std::make_unique<Pc>(std::move(settings))) {
  load();
}

Machine::~Machine() = default;

void Machine::reset() {
  library_.reset();
  runtime_.reset();
  speech_driver_.reset();
  fm_driver_.reset();
  pc_->reset();
  load();
}

// The drivers as AUTOEXEC.BAT loads them, then the program.
void Machine::load() {
  if (pc_->settings().fm_driver) fm_driver_ = fmdrv::install_fm_driver(*pc_, opl_log_, fm_score_);
  if (pc_->settings().speech_driver) speech_driver_ = talker::install_talker(*pc_);
  // Loading the program: DOS must find room for its data beside the drivers.
  runtime_ = std::make_unique<runtime::Runtime>(*pc_);
  library_ = std::make_unique<svga::Library>(*pc_);
}

const Settings& Machine::settings() const { return pc_->settings(); }

Cpu& Machine::cpu() { return *pc_; }

Machine& Machine::current() {
  if (!g_current) throw MachineFault("no machine bound to this thread");
  return *g_current;
}

Machine::Scope::Scope(Machine& machine) : previous_(g_current) { g_current = &machine; }
Machine::Scope::~Scope() { g_current = previous_; }

// The program's runtime and graphics library are those of the machine bound
// to its thread.
runtime::Runtime& runtime::Runtime::current() { return Machine::current().runtime(); }
svga::Library& svga::Library::current() { return Machine::current().library(); }

}  // namespace machine
