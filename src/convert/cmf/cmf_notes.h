#pragma once

#include <cstdint>
#include <vector>

#include "format/cmf/cmf_music.h"

namespace convert::cmf {

// How a note ended.
enum class NoteEnd {
  note_off,   // its own note-off (8n, or 9n with velocity 0)
  all_off,    // the channel's all-notes-off or all-sound-off controller
  music_end,  // still held when the music ended
};

// One note of the music, from its note-on to the note-off that ends it. A
// note-off ends the oldest note still held on its channel and key.
struct Note {
  int channel = 0;
  int key = 0;
  int velocity = 0;
  std::uint64_t on_tick = 0;
  std::uint64_t off_tick = 0;
  NoteEnd end = NoteEnd::note_off;
  bool drum = false;                    // struck in rhythm mode on one of the drum channels
  bool struck_while_held = false;       // its key was still held by an earlier note
  bool found_every_voice_held = false;  // melodic, and no voice was free for it: it took the oldest
  // The tick from which its channel and key hold no note any more: its own
  // off, or a later one when the key was struck again before it ended.
  std::uint64_t key_free_tick = 0;
};

// The notes of a song and how many keys they hold at once. A key held by
// several notes takes one voice.
struct NoteList {
  // The melodic voices of the chip: nine, six in rhythm mode.
  static constexpr int kVoices = 9;
  static constexpr int kRhythmVoices = 6;

  std::vector<Note> notes;                   // in the order of their note-ons
  int offs_without_a_note = 0;               // note-offs for a key that held no note
  int longest_polyphony = 0;                 // melodic keys held at once, at most
  std::uint64_t longest_polyphony_tick = 0;  // where it was first reached
  // Melodic note-ons that found no voice free, as the driver shares its
  // voices out: each takes the oldest note's voice.
  int struck_with_every_voice_held = 0;
};

NoteList notes_of(const ::cmf::Music& music);

}  // namespace convert::cmf
