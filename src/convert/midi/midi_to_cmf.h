#pragma once

// MIDI to CMF: turns a Standard MIDI File (format 0 or 1) into a CMF song
// that the show's FM driver plays, with the instruments of an OPL2 General
// MIDI bank, and says what it had to change.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/bank/genmidi.h"
#include "program/music/song_capacity.h"

namespace convert::midi {

// How channel 10 (9 from 0), the General MIDI drums, sounds.
enum class DrumMode {
  melodic,  // the bank's percussion sounds played as voices on their fixed notes
  rhythm,   // the chip's rhythm mode: bass drum, snare, tom-tom, cymbal, hi-hat
};

struct ConvertOptions {
  std::optional<std::string> title;     // instead of the first track's name or the file name
  std::optional<std::string> composer;  // instead of the copyright notice
  // Cut the song at the last bar line at or before this many seconds, with
  // its notes released there.
  std::optional<double> max_seconds;
  // When the song is too large for the show, cut it at the bar line that
  // gives the longest song that fits, instead of failing.
  bool fit = false;
  DrumMode drums = DrumMode::melodic;
};

// Events of one kind: how many the MIDI file had, how many the song keeps.
struct KindCount {
  std::uint32_t in = 0;
  std::uint32_t kept = 0;
  std::uint32_t dropped() const { return in - kept; }
  bool operator==(const KindCount&) const = default;
};

struct ConvertReport {
  double midi_seconds = 0;  // the MIDI file's length, to its last event
  double seconds = 0;       // the song's length, to its end event
  std::size_t bytes = 0;    // the CMF file's size
  std::uint16_t ticks_per_second = 0;
  std::uint16_t instruments = 0;  // records in the instrument table

  // By kind of event: "note", "program", "bend", "volume", "expression",
  // "sustain", "bend range", "tempo", "time signature", and for what the
  // driver has no use for: "controller", "key pressure", "channel
  // pressure", "sysex", "lyric", "text", "marker", "meta" ... A kind the
  // file lacks is absent.
  std::map<std::string, KindCount> kinds;

  // Notes that never sounded because the chip had no voice for them (they
  // began at the same moment as as many other notes as there are voices).
  std::uint32_t notes_dropped_for_voices = 0;
  // Notes ended early to give their voice to a newer note.
  std::uint32_t notes_cut_short = 0;
  // Notes of no loudness (velocity, volume or expression 0): nothing to hear.
  std::uint32_t notes_silent = 0;
  // Drum notes on keys that the bank has no percussion sound for (none, or
  // one that never sounds), played with the bank's nearest drum of their
  // kind; keys of the GS set beyond General MIDI's 35 to 81 among them.
  std::uint32_t drums_borrowed = 0;
  // Drum notes on keys that no drum sound stands for.
  std::uint32_t notes_unplayable = 0;
  // Bends beyond the reach of the driver's bend while notes sounded, held
  // at the nearest pitch it can reach.
  std::uint32_t bends_clamped = 0;
  // Notes that lay after the cut.
  std::uint32_t notes_after_cut = 0;
  // Second voices of records of two that sounded beside their notes (each
  // a key-on of its own on the chip).
  std::uint32_t second_voices = 0;

  // Bends thinned further than the ear's limit, to make the song fit.
  bool thinned_to_fit = false;
  // Where the song was cut, when it was: the time and the bar (counted
  // from 1) that the cut ends.
  std::optional<double> cut_seconds;
  std::optional<std::uint32_t> cut_bar;
};

struct Converted {
  std::vector<std::uint8_t> cmf;
  std::string title, composer, remarks;  // as written into the song
  ConvertReport report;
};

// Either a song or one line that names the cause ("truncated: ...").
struct ConvertResult {
  std::optional<Converted> song;
  std::string error;
  bool ok() const { return song.has_value(); }
};

// `file_name` is the MIDI file's name as the user gave it; its base name is
// the title when the file names none and appears in the remarks.
ConvertResult convert_midi(std::span<const std::uint8_t> midi, std::string_view file_name, const bank::Bank& bank,
                           const ConvertOptions& options = {});

// One line for a terminal: the file, the length, the events kept and
// dropped by kind, the notes dropped for want of voices, the size, the cut.
std::string report_line(std::string_view file_name, const ConvertResult& result);
// The same as one JSON object (no line end).
std::string report_json(std::string_view file_name, const ConvertResult& result);

}  // namespace convert::midi
