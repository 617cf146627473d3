#pragma once

#include <csignal>

namespace host {

// SIGINT and SIGTERM only raise a flag while the window host runs; its
// event loop turns the flag into a stop of the machine. The handlers that
// were there before come back afterwards.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool raised() const;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

}  // namespace host
