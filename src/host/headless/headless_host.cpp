#include <cstdio>

#include "host/headless/host.h"
#include "host/headless/recording_session.h"
#include "machine/pc/pc.h"

namespace host {

namespace {

// Machine time as fast as it can go: every wait advances it at once.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options) : options_(std::move(options)) {}

  machine::ExitStatus run(machine::Pc& pc, const std::function<void()>& program) override {
    static machine::ImmediatePacer immediate;  // keeps no state
    if (!options_.record_dir) {
      pc.timeline().set_pacer(&immediate);
      return run_program(pc, program);
    }
    RecordingSession recording(pc, *options_.record_dir);
    pc.timeline().set_pacer(&recording);
    const machine::ExitStatus status = run_program(pc, program);
    recording.finish();
    pc.timeline().set_pacer(&immediate);
    return status;
  }

 private:
  static machine::ExitStatus run_program(machine::Pc& pc, const std::function<void()>& program) {
    try {
      program();
      // A program that returns without terminating ends as DOS would end it.
      pc.end(machine::ExitStatus::normal, "program returned");
    } catch (const machine::MachineEnd& end) {
      return end.status();
    } catch (const machine::MachineFault& fault) {
      std::fprintf(stderr, "tambrix: machine fault: %s\n", fault.what());
      return machine::ExitStatus::fatal;
    }
  }

  HostOptions options_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostOptions& options) { return std::make_unique<HeadlessHost>(options); }

}  // namespace host
