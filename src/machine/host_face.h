#pragma once

#include <string>

// What a host works with, and nothing more of the PC: the card's state that
// the monitor shows, the clock with its mixer (who moves machine time, where
// the sound goes), the keyboard, the trace, the end, and the PC's character
// set in which the trace's texts come.
#include "machine/pc/clock.h"
#include "machine/pc/code_page_437.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/machine_end.h"
#include "machine/pc/timeline.h"
#include "machine/pc/trace.h"
#include "machine/pc/vga.h"

namespace machine {

class Machine;
class Pc;

// The face that a machine shows its host: a window, headless, the export.
// A host paces machine time (a Pacer on the timeline), takes the mixed
// sound (a SoundSink), looks at the screen at the machine times it chooses,
// types keys, follows the trace and ends the run; the PC's memory, DOS, the
// BIOS and the drivers are none of its business.
class HostFace {
 public:
  explicit HostFace(Machine& machine);

  // The screen as it stands: the card's frame buffer, text screen and
  // colour table, read under its mutex; its version changes whenever
  // anything visible may have, and the program's time (timeline().now()) is
  // the machine time from which it stands.
  const Vga& screen() const;
  // The machine's clock and mixer.
  Timeline& timeline() const;
  Keyboard& keyboard() const;
  // The trace's watchers follow what the machine sees (Trace::watch).
  Trace& trace() const;

  // Asks the machine to stop (window closed, a signal): the program's
  // thread ends at its next wait. From any thread.
  void request_stop(ExitStatus status, std::string reason) const;
  bool stop_requested() const;
  // Ends the run now; on the program's thread only (a check after a wait).
  [[noreturn]] void end(ExitStatus status, const std::string& reason) const;

 private:
  Pc& pc_;
};

}  // namespace machine
