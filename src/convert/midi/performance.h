#pragma once

// What a General MIDI synthesiser would play from a MIDI file: notes with
// their loudness at the start (velocity, channel volume, expression), held
// by the sustain pedal until it is released, and pitch bends in semitones
// with the bend range the file sets. Everything the song cannot use is
// counted by kind.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "convert/midi/midi_events.h"
#include "convert/midi/midi_to_cmf.h"
#include "convert/midi/tempo_map.h"

namespace convert::midi {

inline constexpr int kDrumChannel = 9;

struct PlayedNote {
  double start = 0;
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
  std::uint8_t velocity = 0;
  std::uint8_t volume = 100;
  std::uint8_t expression = 127;
  std::uint8_t program = 0;
  bool vibrato = false;  // the modulation wheel or the channel's pressure up at its start
};

struct PlayedBend {
  double time = 0;
  std::uint8_t channel = 0;
  double semitones = 0;
};

// One thing that happens, in the order of the file.
struct Step {
  enum class Type : std::uint8_t {
    start,   // index: the note
    key_up,  // the note's key is released while the pedal holds it
    stop,    // the note ends
    bend,    // index: the bend
  };
  double time = 0;
  Type type = Type::start;
  std::uint32_t index = 0;
};

struct Performance {
  std::vector<PlayedNote> notes;
  std::vector<PlayedBend> bends;
  std::vector<Step> steps;
  double end = 0;  // the song's length (to the cut, when cut)
  // Events of the file by kind: every event counted in `in`; those the song
  // takes over counted in `kept`, except notes and bends, which the voicing
  // decides.
  std::map<std::string, KindCount> kinds;
  std::string track_name;  // the first track's, for the title
  std::string copyright;   // the first copyright notice, for the composer
};

// `cut_tick`: the events from this tick on are left out, and the notes that
// still sound there end there.
Performance perform(const MidiFile& file, const TempoMap& tempo, std::uint64_t cut_tick = UINT64_MAX);

// The tick of the file's last event.
std::uint64_t last_tick(const MidiFile& file);

}  // namespace convert::midi
