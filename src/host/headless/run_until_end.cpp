#include <cstdio>
#include <exception>

#include "host/headless/host.h"
#include "machine/pc/pc.h"

namespace host {

machine::ExitStatus run_until_end(machine::Pc& pc, const std::function<void()>& program) {
  try {
    program();
    pc.end(machine::ExitStatus::normal, "program returned");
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
