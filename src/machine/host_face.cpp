#include "machine/host_face.h"

#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace machine {

HostFace::HostFace(Machine& machine) : pc_(machine.pc()) {}

const Vga& HostFace::screen() const { return pc_.vga(); }

Timeline& HostFace::timeline() const { return pc_.timeline(); }

Keyboard& HostFace::keyboard() const { return pc_.keyboard(); }

Trace& HostFace::trace() const { return pc_.trace(); }

void HostFace::request_stop(ExitStatus status, std::string reason) const {
  pc_.request_stop(status, std::move(reason));
}

bool HostFace::stop_requested() const { return pc_.stop_requested(); }

void HostFace::end(ExitStatus status, const std::string& reason) const { pc_.end(status, reason); }

}  // namespace machine
