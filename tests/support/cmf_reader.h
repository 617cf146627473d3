#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/cmf/cmf_song.h"

namespace testing_support {

// A CMF file read back through the song reader: the song, and beside it
// what the converter's tests look at: the music's channel messages with
// their absolute ticks, and its notes.
struct CmfFile : cmf::Song {
  struct Event {
    std::uint32_t tick = 0;
    std::uint8_t status = 0;  // running status filled in
    std::uint8_t a = 0, b = 0;
    bool operator==(const Event&) const = default;
  };
  // A note from its note-on to the note-off that ends it, with the
  // instrument its channel held at the start.
  struct Note {
    std::uint8_t channel = 0, key = 0;
    std::uint32_t on = 0, off = 0;
    int instrument = 0;
  };

  std::string error;          // empty when the file reads whole
  std::vector<Event> events;  // channel messages, in order
  bool ended = false;         // FF 2F 00 came
  std::uint32_t end_tick = 0;
  std::size_t running_status_bytes = 0;  // status bytes the music left out
  std::vector<Note> notes_in_order;
  // A note-on of a key its channel still held, or a note-off of no note.
  bool unpaired_note_event = false;
  // Melodic note-ons that found every voice of the chip held: the driver
  // would have to take one from a sounding note.
  int struck_with_every_voice_held = 0;

  const std::vector<Note>& notes() const { return notes_in_order; }
  std::vector<Event> of_kind(std::uint8_t high_nibble) const;
  // Where a key's note-ons and note-offs on a channel do not take turns.
  std::optional<Event> unpaired() const;
};

CmfFile read_cmf(const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
