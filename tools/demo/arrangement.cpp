/*
 * Flattens the parts of an arrangement into one time-ordered list of note events and writes them
 * as CMF music. The music block starts with the rhythm switch and the programs at time 0, then
 * takes the sorted events as deltas, and ends at the tick that ticks_of gives.
 */
#include "demo/arrangement.h"

#include <algorithm>
#include <tuple>

namespace demo {
namespace {

struct Event {
  std::uint32_t tick = 0;
  int order = 0;  // 0 note off, 1 note on
  int channel = 0;
  int key = 0;
  int velocity = 0;
};

std::vector<Event> events_of(const Arrangement& a) {
  std::vector<Event> events;
  const auto ticks = static_cast<std::uint32_t>(a.sixteenth_ticks);
  for (const Part& part : a.parts) {
    std::uint32_t at = 0;
    for (const Note& n : part.line) {
      const std::uint32_t length = static_cast<std::uint32_t>(n.length) * ticks;
      // The cap at half the length keeps the off behind its on. One sixteenth of 12 ticks with a
      // gap of 1 starts at 0 and stops at 11.
      const auto gap = std::min(static_cast<std::uint32_t>(part.gap_ticks), length / 2);
      for (int key : n.keys) {
        events.push_back({at, 1, part.channel, key, part.velocity});
        events.push_back({at + length - gap, 0, part.channel, key, 0});
      }
      at += length;
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    return std::tie(x.tick, x.order) < std::tie(y.tick, y.order);
  });
  return events;
}

}  // namespace

std::uint32_t ticks_of(const Arrangement& a) {
  int longest = 0;
  for (const Part& part : a.parts) longest = std::max(longest, length_of(part.line));
  return static_cast<std::uint32_t>(longest * a.sixteenth_ticks + a.tail_ticks);
}

std::vector<std::uint8_t> music_of(const Arrangement& a) {
  cmf::MusicBuilder music;
  if (a.rhythm) music.rhythm(0, true);
  // -1 means no program yet, so parts that share a channel and an instrument write it once.
  std::vector<int> programmed(16, -1);
  for (const Part& part : a.parts) {
    auto& current = programmed[static_cast<std::size_t>(part.channel)];
    if (current == part.instrument) continue;
    music.program(0, part.channel, part.instrument);
    current = part.instrument;
  }
  std::uint32_t now = 0;
  for (const Event& e : events_of(a)) {
    // The subtraction is unsigned and relies on the events being sorted by tick.
    const std::uint32_t delta = e.tick - now;
    if (e.order == 1)
      music.note_on(delta, e.channel, e.key, e.velocity);
    else
      music.note_off(delta, e.channel, e.key);
    now = e.tick;
  }
  music.end(ticks_of(a) - now);
  return music.bytes();
}

}  // namespace demo
