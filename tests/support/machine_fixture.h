#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/pc/machine_end.h"
#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "machine/svga/library.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"

namespace testing_support {

// What a test's machine is made of.
struct MachineSpec {
  machine::Settings settings;  // its folder is replaced by the fixture's
  bool fm_driver = false;      // install the real resident FM driver
  bool speech_driver = false;  // install the real resident speech driver
  bool echo_console = false;   // console lines to standard output too
  // Where the FM driver reports its chip register writes; must outlive the fixture.
  register_log::OplRegisterLog* opl_log = nullptr;
  // Where its show folder is made; empty: the system's temporary folder.
  std::filesystem::path folder_base = {};
};

// Boots just the machine a test needs, with a temporary show folder: the
// Machine with the resident drivers asked for, bound to the test's thread
// so that program code runs as it does in the show. The trace is kept in
// memory.
class MachineFixture {
 public:
  explicit MachineFixture(MachineSpec spec = {});
  ~MachineFixture();

  TempFolder& folder() { return folder_; }
  machine::Machine& machine();
  machine::Pc& pc() { return machine().pc(); }
  machine::runtime::Runtime& runtime() { return machine().runtime(); }
  machine::svga::Library& svga() { return machine().library(); }

  // Runs program code until it returns or the machine ends; gives the end
  // when there was one. Program state is reset before the first run.
  std::optional<machine::MachineEnd> run(const std::function<void()>& body);
  // The machine reset to its power-on state (Machine::reset), the trace's
  // lines gone, and the program's state reset before the next run: the next
  // run is a new machine's, in the same folder.
  void reset();

  std::vector<TraceEvent> trace() const;
  std::vector<TraceEvent> trace(const std::string& ev) const;

 private:
  MachineSpec spec_;
  TempFolder folder_;
  std::unique_ptr<machine::Machine> machine_;
  std::unique_ptr<machine::Machine::Scope> bound_;
  bool program_reset_ = false;
};

}  // namespace testing_support
