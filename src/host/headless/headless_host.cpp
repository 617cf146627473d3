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
      return run_until_end(pc, program);
    }
    RecordingSession recording(pc, *options_.record_dir);
    pc.timeline().set_pacer(&recording);
    const machine::ExitStatus status = run_until_end(pc, program);
    recording.finish();
    pc.timeline().set_pacer(&immediate);
    return status;
  }

 private:
  HostOptions options_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostOptions& options) { return std::make_unique<HeadlessHost>(options); }

}  // namespace host
