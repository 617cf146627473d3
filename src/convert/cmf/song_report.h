#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "convert/cmf/cmf_notes.h"
#include "format/cmf/cmf_reader.h"

namespace convert::cmf {

// The events of one channel, by kind.
struct EventCounts {
  int note_on = 0;
  int note_off = 0;      // 8n
  int note_on_zero = 0;  // 9n with velocity 0
  int controller = 0;
  int program = 0;
  int pitch_bend = 0;
  int pressure = 0;  // key and channel pressure

  int total() const { return note_on + note_off + note_on_zero + controller + program + pitch_bend + pressure; }
};

// What a song holds and how it will play, read without playing it.
struct SongReport {
  std::array<EventCounts, 16> channels{};
  EventCounts all{};
  int sysex = 0, meta = 0, system = 0;
  std::map<int, int> controllers;               // by number: how many
  std::vector<std::uint8_t> markers;            // their values, in order
  std::optional<std::uint64_t> rhythm_on_tick;  // where rhythm mode first came on
  int rhythm_switches = 0;
  std::array<int, 5> drum_notes{};  // bass drum, snare, tom-tom, cymbal, hi-hat
  NoteList notes;
  int notes_struck_while_held = 0;
  int notes_held_to_the_end = 0;
  int notes_above_the_chip = 0;  // higher than the chip can sound
  int programs_past_the_table = 0;
  // Things a player would trip over, or the show treats specially.
  std::vector<std::string> remarks;
};

SongReport report_song(const ::cmf::Song& song);

// Seconds from the music's start by the song's clock; nothing without one.
std::optional<double> seconds_at(const ::cmf::Song& song, std::uint64_t tick);

// The report as text for a person, `name` being the file's.
std::string format_report(const std::string& name, const ::cmf::Song& song, const SongReport& report);

// The lines of a song checked against the register log `log_name`.
std::string format_chip_check(const std::string& log_name, const ChipCheck& check);

// A key's name in the octave numbering where 60 is C4.
std::string key_name(int key);

}  // namespace convert::cmf
