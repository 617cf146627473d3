#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "machine/host_face.h"

namespace machine {
class Machine;
namespace fmdrv {
class FmScore;
}
}  // namespace machine

namespace host {

// Where a host that runs faster than real time renders the FM chip: with
// the machine (no score), or from the machine's score on threads of its own
// (ParallelSound).
struct ChipThreads {
  machine::fmdrv::FmScore* score = nullptr;  // the one the machine was built with
  int threads = 1;
  std::string opl;  // the chip emulator by name (--opl)
};

struct HostOptions {
  std::optional<std::filesystem::path> record_dir;  // --record DIR
  int scale = 0;                                    // --scale N; 0: the largest that fits
  bool fullscreen = false;
  ChipThreads chip;  // for --record
  // What the window's title says, asked for now and then; none: the name
  // of the show alone.
  std::function<std::string()> window_title;
};

// Where the machine runs: a window with sound, or headless. The host paces
// machine time, shows the screen, takes the keys and ends the run.
class Host {
 public:
  virtual ~Host() = default;
  // Runs `program` (the show) on `machine` until the machine ends, and
  // gives the status of that end (through run_machine).
  virtual machine::ExitStatus run(machine::Machine& machine, const std::function<void()>& program) = 0;
};

}  // namespace host
