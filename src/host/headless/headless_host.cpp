#include <cstdio>

#include "host/headless/host.h"
#include "machine/pc/pc.h"

namespace host {

namespace {

// Machine time as fast as it can go: every wait advances it at once.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options) : options_(std::move(options)) {}

  machine::ExitStatus run(machine::Pc& pc, const std::function<void()>& program) override {
    static machine::ImmediatePacer pacer;
    pc.timeline().set_pacer(&pacer);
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

 private:
  HostOptions options_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostOptions& options) { return std::make_unique<HeadlessHost>(options); }

}  // namespace host
