/*
 * Queues screens by machine time for another thread to take when they fall due. One mutex guards
 * both the queue and the pool of spare screens, through which pixel storage goes round from taken
 * or dropped entries to new ones.
 */
#include "host/sdl/timed_screens.h"

#include <utility>

#include "machine/host_face.h"

namespace host {

namespace {

// A screen that follows the last one waiting this soon takes its place: no
// display would show both.
constexpr machine::Ticks kSameFrame = machine::milliseconds(8);

}  // namespace

TimedScreens::Entry& TimedScreens::new_entry_locked(machine::Ticks at) {
  // The entry keeps its first time, so a run of quick screens cannot put itself off: of screens at
  // 0, 5 and 10 ms, the second replaces the first at time 0 and the third gets its own entry.
  if (!waiting_.empty() && at - waiting_.back().at < kSameFrame) return waiting_.back();
  if (waiting_.size() >= capacity_) {
    spare_.push_back(std::move(waiting_.front().screen));
    waiting_.pop_front();
  }
  Entry& e = waiting_.emplace_back();
  e.at = at;
  if (!spare_.empty()) {
    e.screen = std::move(spare_.back());
    spare_.pop_back();
  }
  return e;
}

void TimedScreens::add(machine::Ticks at, const machine::Vga& vga) {
  std::lock_guard lock(mutex_);
  read_screen(vga, new_entry_locked(at).screen);
}

void TimedScreens::add(machine::Ticks at, const IndexedScreen& screen) {
  std::lock_guard lock(mutex_);
  new_entry_locked(at).screen = screen;
}

bool TimedScreens::take_due(machine::Ticks now, IndexedScreen& out, machine::Ticks& at) {
  std::lock_guard lock(mutex_);
  bool found = false;
  while (!waiting_.empty() && waiting_.front().at <= now) {
    Entry& e = waiting_.front();
    // The caller's previous storage lands in the entry and goes on to the spares.
    std::swap(out, e.screen);
    at = e.at;
    found = true;
    spare_.push_back(std::move(e.screen));
    waiting_.pop_front();
  }
  return found;
}

std::optional<machine::Ticks> TimedScreens::next_time() const {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front().at;
}

}  // namespace host
