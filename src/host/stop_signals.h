#pragma once

#include <csignal>
#include <iterator>

#include "machine/host_face.h"

namespace host {

// SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal closed) only raise a
// flag while a host runs; the host turns the flag into a stop of the
// machine, which ends the show, finishes the recording and the trace, and
// exits as any stop does. SIGQUIT keeps its core dump, for a show that
// hangs. The handlers that were there before come back afterwards.
class StopSignals {
 public:
  StopSignals();
  // For a host whose program runs on its own thread (headless, the export):
  // the machine stops at its first wait after a signal, and the show ends
  // there.
  explicit StopSignals(const machine::HostFace& face);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether one of the signals came since the last StopSignals was made.
  static bool raised();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[std::size(kSignals)]{};
};

}  // namespace host
