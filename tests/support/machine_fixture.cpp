#include "support/machine_fixture.h"

#include "program/show/run_show.h"

namespace testing_support {

MachineFixture::MachineFixture(MachineSpec spec) : spec_(std::move(spec)), folder_(spec_.folder_base) {}

MachineFixture::~MachineFixture() = default;

machine::Machine& MachineFixture::machine() {
  if (!machine_) {
    machine::Settings settings = spec_.settings;
    settings.folder = folder_.path();
    settings.fm_driver = spec_.fm_driver;
    settings.speech_driver = spec_.speech_driver;
    machine_ = std::make_unique<machine::Machine>(settings, spec_.opl_log);
    machine_->pc().trace().keep_in_memory(true);
    machine_->pc().console().set_echo(spec_.echo_console);
    bound_ = std::make_unique<machine::Machine::Scope>(*machine_);
  }
  return *machine_;
}

std::optional<machine::MachineEnd> MachineFixture::run(const std::function<void()>& body) {
  machine();
  if (!program_reset_) {
    reset_program_state();
    program_reset_ = true;
  }
  try {
    body();
  } catch (const machine::MachineEnd& end) {
    return end;
  }
  return std::nullopt;
}

void MachineFixture::reset() {
  machine().reset();
  program_reset_ = false;
}

std::vector<TraceEvent> MachineFixture::trace() const {
  return machine_ ? parse_trace(machine_->pc().trace().lines()) : std::vector<TraceEvent>{};
}

std::vector<TraceEvent> MachineFixture::trace(const std::string& ev) const { return events_of(trace(), ev); }

}  // namespace testing_support
