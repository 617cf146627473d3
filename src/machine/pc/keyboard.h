#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc/clock.h"

namespace machine {

// A keystroke as the BIOS keeps it: scan code in the high byte, ASCII in the
// low byte (0 for extended keys such as cursor and function keys).
using KeyCode = std::uint16_t;

// The BIOS keyboard buffer, with keystrokes that a script types at given
// machine times.
class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 15;  // as the BIOS ring buffer

  // Returns false when the buffer is full (the key is lost, as on a PC).
  bool type(KeyCode key);
  std::optional<KeyCode> peek() const;
  std::optional<KeyCode> take();
  std::size_t waiting() const;

  // The BIOS found no key when the program looked (on the program's thread).
  void found_empty();
  // Runs `listener` at every look that finds no key: a host's way to see
  // that the show waits for a key.
  void on_found_empty(std::function<void()> listener) { empty_listeners_.push_back(std::move(listener)); }

  void schedule(Ticks at, KeyCode key);
  // Moves every scheduled key that is due by `now` into the buffer.
  void deliver_due(Ticks now);
  bool has_scheduled() const;
  // Nothing typed and nothing scheduled, as at power-on; the listeners stay.
  void clear();

  // Names of --keys: space, esc, enter, letters, digits, f1..f12, arrows.
  static std::optional<KeyCode> from_name(const std::string& name);
  static std::string name_of(KeyCode key);

 private:
  void note_changes();  // under the lock

  mutable std::mutex mutex_;
  std::deque<KeyCode> buffer_;
  std::vector<std::pair<Ticks, KeyCode>> scheduled_;  // sorted by time
  // What the lock guards, as a waiting program looks at it every
  // millisecond: the keys in the buffer and the time of the next scheduled
  // one. Written under the lock; a look that finds no key or nothing due
  // takes no lock.
  static constexpr Ticks kNothingScheduled = std::numeric_limits<Ticks>::max();
  std::atomic<std::size_t> buffered_{0};
  std::atomic<Ticks> next_due_{kNothingScheduled};
  std::vector<std::function<void()>> empty_listeners_;
};

}  // namespace machine
