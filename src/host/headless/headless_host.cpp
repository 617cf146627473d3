#include "host/headless/headless_host.h"

#include <memory>

#include "host/headless/recording_session.h"
#include "host/run_machine.h"

namespace host {

namespace {

// Machine time as fast as it can go: every wait advances it at once.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options) : options_(std::move(options)) {}

  machine::ExitStatus run(machine::Machine& machine, const std::function<void()>& program) override {
    if (!options_.record_dir) return run_machine(machine, {}, program);
    RecordingSession recording(machine::HostFace(machine), *options_.record_dir, options_.chip);
    RunPlan plan;
    plan.pacer = &recording;
    plan.finish = [&recording](machine::ExitStatus status) {
      recording.finish();
      return recording.failed() ? machine::with_output_failure(status) : status;
    };
    return run_machine(machine, plan, program);
  }

 private:
  HostOptions options_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostOptions& options) { return std::make_unique<HeadlessHost>(options); }

}  // namespace host
