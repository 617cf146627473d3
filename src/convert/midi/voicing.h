#pragma once

// The performance laid onto the chip: MIDI channels onto CMF channels, notes
// onto the driver's voices (nine, or six beside the five rhythm drums), each
// note with the bank sound it plays and how much quieter than the sound's
// own level, bends onto the driver's bend of two semitones, every event
// placed at its absolute time rounded to the song's tick.

#include <cstdint>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "convert/midi/performance.h"

namespace convert::midi {

// A sound of the bank: a melodic program (0..127) or the percussion sound
// of a drum key (128 + key - 35); a rhythm-mode drum other than the bass
// drum sounds on one operator.
struct SoundId {
  std::uint16_t source = 0;
  bool single_operator = false;
  bool second_voice = false;  // the record's second voice
  bool vibrato = false;       // the chip's vibrato on both operators
  auto operator<=>(const SoundId&) const = default;
};

struct CmfEvent {
  enum class Type : std::uint8_t { rhythm_on, note_on, note_off, bend };
  std::uint32_t tick = 0;
  Type type = Type::note_on;
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
  std::uint8_t velocity = 0;
  std::uint8_t attenuation = 0;  // 0.75 dB steps below the sound's own level
  SoundId sound{};
  std::uint16_t bend = 8192;  // the driver's 14-bit bend
  bool removed = false;       // a note-on taken back: the note never sounded
  bool second = false;        // the second voice of a record of two, beside its note
};

struct Voicing {
  std::vector<CmfEvent> events;  // in time order
  std::uint32_t end_tick = 0;
  std::uint32_t notes_dropped_for_voices = 0;
  std::uint32_t notes_cut_short = 0;
  std::uint32_t notes_silent = 0;
  std::uint32_t notes_unplayable = 0;
  std::uint32_t drums_borrowed = 0;
  std::uint32_t bends_clamped = 0;
};

struct VoicingOptions {
  DrumMode drums = DrumMode::melodic;
  double ticks_per_second = 480;  // the rate the driver's timer really runs at
  std::vector<bool> keep_bend;    // by bend index; empty: keep all
};

Voicing voice_song(const Performance& performance, const bank::Bank& bank, const VoicingOptions& options);

// The driver's voices for melodic notes.
inline constexpr int kMelodicVoices = 9;
inline constexpr int kRhythmMelodicVoices = 6;
inline constexpr int kFirstRhythmChannel = 11;

// The rhythm drum (0 bass drum, 1 snare, 2 tom-tom, 3 cymbal, 4 hi-hat) that
// sounds nearest to a General MIDI drum key.
int rhythm_drum_of_key(int key);

// The bank sound a drum key plays: its own, or where the bank leaves that
// empty (or the key is one of the GS set's beyond 35 to 81), the nearest
// drum of its kind; none for a key no drum stands for.
struct DrumSound {
  int key = 0;  // whose record plays
  const bank::BankInstrument* instrument = nullptr;
  bool borrowed = false;
};
std::optional<DrumSound> drum_sound(const bank::Bank& bank, int key);

// How many 0.75 dB steps below full a note of this velocity, channel volume
// and expression is, on the General MIDI curve (40 log10 of each over 127);
// none when one of them is 0.
std::optional<int> attenuation_steps(int velocity, int volume, int expression);

}  // namespace convert::midi
