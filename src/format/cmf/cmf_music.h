#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/cmf/cmf_events.h"

namespace cmf {

// CMF's own controllers, and the two that end a channel's notes.
inline constexpr std::uint8_t kMarkerController = events::kMarker;
inline constexpr std::uint8_t kRhythmController = events::kRhythmMode;
inline constexpr std::uint8_t kTransposeUpController = events::kTransposeUp;
inline constexpr std::uint8_t kTransposeDownController = events::kTransposeDown;
inline constexpr std::uint8_t kAllSoundOffController = events::kAllSoundOff;
inline constexpr std::uint8_t kAllNotesOffController = events::kAllNotesOff;
// In rhythm mode channels 11 to 15 are the five drums.
inline constexpr int kFirstDrumChannel = 11;

enum class EventKind {
  note_off,      // 8n
  note_on,       // 9n with a velocity
  note_on_zero,  // 9n with velocity 0: a note-off
  key_pressure,
  controller,
  program,
  channel_pressure,
  pitch_bend,
  sysex,   // F0h or F7h and its bytes
  meta,    // FFh, its type and bytes (the end of the music is not listed)
  system,  // F1h..FEh but F7h
};

// One event of the music block, running status resolved.
struct MusicEvent {
  std::uint64_t tick = 0;   // from the music's start: the sum of the delays before it
  std::size_t offset = 0;   // of its first byte after the delay, in the file
  std::uint8_t status = 0;  // the status that applies (running status resolved)
  std::uint8_t data1 = 0;   // channel data, or a meta event's type
  std::uint8_t data2 = 0;
  std::uint32_t length = 0;  // sysex and meta: the bytes that follow

  EventKind kind() const;
  int channel() const { return status & 0x0F; }
  bool channel_message() const { return status < 0xF0; }
};

// The music block: its events up to the end event FF 2F 00, which ends it.
struct Music {
  std::vector<MusicEvent> events;
  std::uint64_t end_tick = 0;  // the tick of the end event: the music's length
  std::size_t end_offset = 0;  // the first byte after the end event
};

// Reads the event stream from `offset`: a variable-length delay in ticks
// before each event, then a MIDI event with running status. Fails, saying
// where and why, on a stream that runs past the end or carries nonsense.
std::optional<Music> read_music(std::span<const std::uint8_t> bytes, std::size_t offset, std::string& error);

}  // namespace cmf
