#include "host/stop_signals.h"

#include <atomic>

namespace host {

namespace {

std::atomic<bool> g_raised{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void on_stop_signal(int) { g_raised.store(true); }

}  // namespace

StopSignals::StopSignals() {
  g_raised.store(false);
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  // A write to the recording or the trace that the signal interrupts goes
  // on; it must not fail for it.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &old_[i]);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
}

bool StopSignals::raised() { return g_raised.load(); }

StopSignals::StopSignals(const machine::HostFace& face) : StopSignals() {
  face.timeline().on_wait_done([face] {
    if (StopSignals::raised()) face.request_stop(machine::ExitStatus::normal, "signal");
  });
}

}  // namespace host
