#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// Scores are written in sixteenth notes: a quarter note is 4.
struct Note {
  int length = 0;         // sixteenths
  std::vector<int> keys;  // MIDI keys sounding together; none for a rest
};
using Line = std::vector<Note>;

// "C4" is middle C (key 60); sharps "#", flats "b".
int key_of(const std::string& name);

// A line from its text: "E4:4 E4:4 F4:4 r:4 C3+E3+G3:8 | ...", a bar line
// "|" being only for the reader. Throws std::invalid_argument on a bad token.
Line parse_line(const std::string& text);

int length_of(const Line& line);
Line repeated(const Line& line, int times);
Line joined(const std::vector<Line>& lines);
Line transposed(const Line& line, int semitones);
Line rest(int length);

// How the accompaniment plays each chord of a progression.
enum class Style {
  sustained,  // chord and bass held for the whole chord
  waltz,      // bass on the first beat, chord on the others
  alberti,    // chord broken in eighths: low, high, middle, high
  pulse,      // bass in eighths, chord on every beat
};

// A progression from its text: "C G Am F | ...", every chord `unit`
// sixteenths long. Chords: root, optional # or b, optional m, optional 7.
struct Accompaniment {
  Line bass;
  Line chords;
};
Accompaniment accompany(const std::string& progression, int unit, Style style);

// A drum line from a pattern of sixteenths, "x" a hit and "." silence,
// repeated `times` times.
Line drum_line(int key, const std::string& pattern, int times);

}  // namespace demo
