#include "convert/cmf/cmf_notes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace convert::cmf {

namespace {

// Per channel and key.
template <class T>
class KeyTable {
 public:
  KeyTable() : cells_(16 * 128) {}
  T& operator()(int channel, int key) { return cells_[static_cast<std::size_t>(channel * 128 + key)]; }

 private:
  std::vector<T> cells_;
};

}  // namespace

NoteList notes_of(const ::cmf::Music& music) {
  NoteList out;
  KeyTable<std::vector<std::size_t>> held;        // notes still held, oldest first
  KeyTable<std::vector<std::size_t>> since_free;  // notes struck since the key was last free
  bool rhythm = false;
  int melodic_keys_held = 0;
  // The driver's melodic voices in use, oldest first: a note-on that finds
  // them all in use takes the oldest, whose note ends there on the chip
  // (its own note-off later finds nothing to end).
  std::vector<std::pair<int, int>> voices_in_use;
  const auto in_use = [&](int channel, int key) {
    return std::find(voices_in_use.begin(), voices_in_use.end(), std::pair{channel, key});
  };

  auto end_note = [&](int channel, int key, std::uint64_t tick, NoteEnd how) {
    auto& queue = held(channel, key);
    Note& n = out.notes[queue.front()];
    queue.erase(queue.begin());
    n.off_tick = tick;
    n.end = how;
    if (!queue.empty()) return;
    auto& group = since_free(channel, key);
    for (std::size_t i : group) out.notes[i].key_free_tick = tick;
    if (!out.notes[group.front()].drum) {
      --melodic_keys_held;
      if (const auto v = in_use(channel, key); v != voices_in_use.end()) voices_in_use.erase(v);
    }
    group.clear();
  };
  auto end_channel = [&](int channel, std::uint64_t tick, NoteEnd how) {
    for (int key = 0; key < 128; ++key) {
      while (!held(channel, key).empty()) end_note(channel, key, tick, how);
    }
  };

  for (const ::cmf::MusicEvent& e : music.events) {
    if (!e.channel_message()) continue;
    const int ch = e.channel();
    const int key = e.data1;
    switch (e.kind()) {
      case ::cmf::EventKind::note_on: {
        Note n;
        n.channel = ch;
        n.key = key;
        n.velocity = e.data2;
        n.on_tick = e.tick;
        n.drum = rhythm && ch >= ::cmf::kFirstDrumChannel;
        n.struck_while_held = !held(ch, key).empty();
        if (const auto v = in_use(ch, key); !n.drum && v != voices_in_use.end()) {
          std::rotate(v, v + 1, voices_in_use.end());  // struck again: the newest
        } else if (!n.drum) {
          const auto voices = static_cast<std::size_t>(rhythm ? NoteList::kRhythmVoices : NoteList::kVoices);
          if (voices_in_use.size() >= voices) {
            n.found_every_voice_held = true;
            ++out.struck_with_every_voice_held;
            voices_in_use.erase(voices_in_use.begin());
          }
          voices_in_use.emplace_back(ch, key);
        }
        if (!n.struck_while_held && !n.drum) {
          ++melodic_keys_held;
          if (melodic_keys_held > out.longest_polyphony) {
            out.longest_polyphony = melodic_keys_held;
            out.longest_polyphony_tick = e.tick;
          }
        }
        held(ch, key).push_back(out.notes.size());
        since_free(ch, key).push_back(out.notes.size());
        out.notes.push_back(n);
        break;
      }
      case ::cmf::EventKind::note_off:
      case ::cmf::EventKind::note_on_zero:
        if (held(ch, key).empty()) {
          ++out.offs_without_a_note;
        } else {
          end_note(ch, key, e.tick, NoteEnd::note_off);
        }
        break;
      case ::cmf::EventKind::controller:
        if (e.data1 == ::cmf::kAllNotesOffController || e.data1 == ::cmf::kAllSoundOffController) {
          end_channel(ch, e.tick, NoteEnd::all_off);
        } else if (e.data1 == ::cmf::kRhythmController) {
          rhythm = e.data2 != 0;
        }
        break;
      default:
        break;
    }
  }
  for (int ch = 0; ch < 16; ++ch) end_channel(ch, music.end_tick, NoteEnd::music_end);
  return out;
}

}  // namespace convert::cmf
