#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "host/screen/screen_image.h"
#include "machine/host_face.h"

namespace machine {
struct Vga;
}

namespace host {

// The screens the program has shown, each with the machine time from which
// it stood, until the window shows them. The machine runs ahead of the
// wall clock in the sound device's steps (some 40 ms); the window shows
// each screen when its time comes, so a fade keeps every step it has.
class TimedScreens {
 public:
  // At most `capacity` wait (a window that falls behind loses the oldest).
  explicit TimedScreens(std::size_t capacity = 16) : capacity_(capacity) {}

  // Program's thread: the card's screen as it stands from machine time `at`
  // on. Takes the card's lock while it reads. A screen less than 8 ms after
  // the last one waiting takes its place (a display shows one of them).
  void add(machine::Ticks at, const machine::Vga& vga);
  // The same for a screen read already (tests).
  void add(machine::Ticks at, const IndexedScreen& screen);

  // Window's thread: the newest screen due by machine time `now` swapped
  // into `out` (whose storage is kept for later screens), with its time;
  // those older than it are dropped. False when none is due.
  bool take_due(machine::Ticks now, IndexedScreen& out, machine::Ticks& at);
  // The time of the next screen waiting, if any.
  std::optional<machine::Ticks> next_time() const;

 private:
  struct Entry {
    machine::Ticks at = 0;
    IndexedScreen screen;
  };
  Entry& new_entry_locked(machine::Ticks at);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<Entry> waiting_;
  std::vector<IndexedScreen> spare_;  // storage for screens to come
};

}  // namespace host
