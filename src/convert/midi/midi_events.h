#pragma once

// The events of a Standard MIDI File, all tracks merged in the order a
// player meets them: by time, then by track, then as the track has them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace convert::midi {

enum class MidiKind : std::uint8_t {
  note_off,          // a: key, b: velocity (a note-on of velocity 0 counts here)
  note_on,           // a: key, b: velocity 1..127
  key_pressure,      // a: key, b: pressure
  controller,        // a: number, b: value
  program,           // a: program
  channel_pressure,  // a: pressure
  pitch_bend,        // value: 0..16383, 8192 = none
  sysex,
  tempo,           // value: microseconds a quarter note
  time_signature,  // a: numerator, b: denominator as a power of two
  text,            // meta: the type; its bytes: MidiFile::text_of
  end_of_track,
  other_meta,  // meta: the type
};

// 24 bytes: a file holds some three bytes an event, and a large one holds
// millions of them, so a text's bytes stand apart in MidiFile::texts.
struct MidiEvent {
  std::uint64_t tick = 0;   // from the start, in the file's division
  std::uint32_t value = 0;  // a tempo or bend; for a text, its place in MidiFile::texts
  std::uint16_t track = 0;
  MidiKind kind = MidiKind::note_on;
  std::uint8_t channel = 0;
  std::uint8_t a = 0, b = 0;
  std::uint8_t meta = 0;
  std::uint32_t order = 0;  // its place among the file's events, which keeps the order of those at one tick
};
static_assert(sizeof(MidiEvent) == 24);

struct MidiFile {
  int format = 0;
  int tracks = 0;
  // Ticks a quarter note, or for SMPTE time the frames a second and the
  // ticks a frame.
  int ticks_per_quarter = 0;
  int smpte_frames = 0, ticks_per_frame = 0;
  std::vector<MidiEvent> events;
  std::vector<std::string> texts;  // the text events' bytes

  const std::string& text_of(const MidiEvent& e) const { return texts.at(e.value); }
};

struct MidiReadResult {
  std::optional<MidiFile> file;
  std::string error;
};

// Reads a format 0 or 1 file; a damaged, truncated or unsupported one gives
// the cause.
MidiReadResult read_midi_file(std::span<const std::uint8_t> bytes);

}  // namespace convert::midi
