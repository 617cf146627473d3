#pragma once

#include <atomic>
#include <functional>

#include "machine/host_face.h"

namespace host {

// How a host runs its machine: what it does before, beside and after the
// program, for run_machine to do in the order every host needs.
struct RunPlan {
  // Who moves machine time while the program runs; none: each wait passes
  // at once. Once the machine has ended, every wait passes at once.
  machine::Pacer* pacer = nullptr;
  // Somebody sits at the machine (the window), and the host looks for the
  // stop signals itself (StopSignals::raised). Otherwise nobody does: a stop
  // signal stops the machine at its next wait, and an hour of machine time
  // in which no key can come ends it (end_when_no_key_can_come).
  bool attended = false;
  // The host's own loop (the window's events), run on this thread while the
  // program runs on one of its own, until `program_done` is true; none: the
  // program runs on this thread.
  std::function<void(const std::atomic<bool>& program_done)> beside;
  // On the program's thread as it ends, when the program has a thread of
  // its own (the window wakes its loop).
  std::function<void()> on_program_end;
  // After the end, while the stop signals are still caught and the pacer is
  // still in place: what the host finishes (its recording, its file), given
  // the status of the machine's end; gives the status of the run.
  std::function<machine::ExitStatus(machine::ExitStatus)> finish;
};

// Runs `program` (the show) on `machine` as `plan` says, until the machine
// ends, and gives the status of the run. Every host runs its machine here.
machine::ExitStatus run_machine(machine::Machine& machine, const RunPlan& plan, const std::function<void()>& program);

// Runs the program on this thread, bound to its machine, until the machine
// ends, and gives the status of that end. A program that returns ends as
// DOS would end it; a fault of the machine is reported on standard error and
// ends with status 1.
machine::ExitStatus run_until_end(machine::Machine& machine, const std::function<void()>& program);

}  // namespace host
