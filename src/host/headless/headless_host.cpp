#include "host/headless/headless_host.h"

#include <memory>

#include "host/headless/recording_session.h"
#include "host/idle_end.h"
#include "host/stop_signals.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace host {

namespace {

// Machine time as fast as it can go: every wait advances it at once.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options) : options_(std::move(options)) {}

  machine::ExitStatus run(machine::Machine& machine, const std::function<void()>& program) override {
    static machine::ImmediatePacer immediate;  // keeps no state
    machine::Pc& pc = machine.pc();
    // Until the recording is finished, a stop signal is a stop of the
    // machine, as in the window: the show ends at its next wait.
    const StopSignals signals(pc);
    end_when_no_key_can_come(pc);
    if (!options_.record_dir) {
      pc.timeline().set_pacer(&immediate);
      return run_until_end(machine, program);
    }
    RecordingSession recording(pc, *options_.record_dir, options_.chip);
    pc.timeline().set_pacer(&recording);
    const machine::ExitStatus status = run_until_end(machine, program);
    recording.finish();
    pc.timeline().set_pacer(&immediate);
    return recording.failed() ? machine::with_output_failure(status) : status;
  }

 private:
  HostOptions options_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostOptions& options) { return std::make_unique<HeadlessHost>(options); }

}  // namespace host
