#include "host/run_machine.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <thread>

#include "host/idle_end.h"
#include "host/stop_signals.h"
#include "machine/machine.h"

namespace host {

namespace {

// The program on a thread of its own, with the status of its end.
class ProgramThread {
 public:
  ProgramThread(machine::Machine& machine, const std::function<void()>& program, const std::function<void()>& on_end)
      : thread_([this, &machine, &program, &on_end] {
          status_ = run_until_end(machine, program);
          done_.store(true);
          if (on_end) on_end();
        }) {}
  ~ProgramThread() { join(); }
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  const std::atomic<bool>& done() const { return done_; }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Valid once joined.
  machine::ExitStatus status() const { return status_; }

 private:
  machine::ExitStatus status_ = machine::ExitStatus::fatal;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace

machine::ExitStatus run_machine(machine::Machine& machine, const RunPlan& plan, const std::function<void()>& program) {
  static machine::ImmediatePacer immediate;  // keeps no state
  const machine::HostFace face(machine);
  std::optional<StopSignals> signals;
  if (plan.attended) {
    signals.emplace();
  } else {
    // Until the host has finished, a stop signal is a stop of the machine,
    // as in the window: the show ends at its next wait.
    signals.emplace(face);
    end_when_no_key_can_come(face);
  }
  face.timeline().set_pacer(plan.pacer != nullptr ? plan.pacer : &immediate);
  machine::ExitStatus status;
  if (plan.beside) {
    ProgramThread thread(machine, program, plan.on_program_end);
    plan.beside(thread.done());
    thread.join();
    status = thread.status();
  } else {
    status = run_until_end(machine, program);
  }
  if (plan.finish) status = plan.finish(status);
  face.timeline().set_pacer(&immediate);
  return status;
}

machine::ExitStatus run_until_end(machine::Machine& machine, const std::function<void()>& program) {
  const machine::Machine::Scope bound(machine);
  try {
    program();
    machine::HostFace(machine).end(machine::ExitStatus::normal, "program returned");
  } catch (const machine::MachineEnd& end) {
    return end.status();
  } catch (const machine::MachineFault& fault) {
    std::fprintf(stderr, "tambrix: machine fault: %s\n", fault.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tambrix: %s\n", e.what());
  }
  return machine::ExitStatus::fatal;
}

}  // namespace host
