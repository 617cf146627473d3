/*
 * Reads music written as text and builds lines of notes from it. parse_line takes words such as
 * C4:4, C4+E4:2 or r:4, with lengths in sixteenths, and key_of turns the names into key numbers.
 * accompany reads chord names instead and makes a bass line and a chord line. The other functions
 * repeat, join or shift finished lines and return new ones. Text that cannot be read throws.
 */
#include "demo/score.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace demo {
namespace {

int pitch_class(char letter) {
  constexpr std::array<int, 7> classes = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (letter < 'A' || letter > 'G') throw std::invalid_argument(std::string("not a note letter: ") + letter);
  return classes[static_cast<std::size_t>(letter - 'A')];
}

// Root, then sharp or flat; the rest of `name` from `at` on.
int root_class(const std::string& name, std::size_t& at) {
  // at(0) throws on an empty name, which happens when a plus sign has no note beside it.
  int pc = pitch_class(name.at(0));
  at = 1;
  if (at < name.size() && name[at] == '#') {
    ++pc;
    ++at;
  } else if (at < name.size() && name[at] == 'b') {
    --pc;
    ++at;
  }
  // Adding 12 first keeps the remainder positive: C-flat goes from -1 to 11, B-sharp from 12 to 0.
  return (pc + 12) % 12;
}

// Bar lines are only for the reader.
std::vector<std::string> words(std::string text) {
  std::replace(text.begin(), text.end(), '|', ' ');
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

struct Chord {
  std::vector<int> keys;  // close position from the octave below middle C
  int bass = 0;
};

Chord chord_of(const std::string& name) {
  std::size_t at = 0;
  const int pc = root_class(name, at);
  bool minor = false, seventh = false;
  // The marks may come in either order; anything else is refused.
  for (; at < name.size(); ++at) {
    if (name[at] == 'm')
      minor = true;
    else if (name[at] == '7')
      seventh = true;
    else
      throw std::invalid_argument("not a chord: " + name);
  }
  Chord c;
  // Am7 has class 9, so its root is 57, its keys 57, 60, 64 and 67, and its bass 45.
  const int root = 48 + pc;
  c.keys = {root, root + (minor ? 3 : 4), root + 7};
  if (seventh) c.keys.push_back(root + 10);
  c.bass = 36 + pc;
  return c;
}

Note note(int length, std::vector<int> keys) { return Note{length, std::move(keys)}; }

}  // namespace

int key_of(const std::string& name) {
  std::size_t at = 0;
  const int pc = root_class(name, at);
  const std::string octave = name.substr(at);
  // Digits only, so a sign or a missing octave is refused before std::stoi sees it.
  if (octave.empty() || octave.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("not a note: " + name);
  // The class of C-flat and B-sharp wraps; their octave stays with the letter.
  int key = 12 * (std::stoi(octave) + 1) + pc;
  // C4 is 60. Cb4 first comes to 71 and drops to 59; B#3 first comes to 48 and rises to 60.
  if (name[0] == 'C' && pc == 11) key -= 12;
  if (name[0] == 'B' && pc == 0) key += 12;
  return key;
}

Line parse_line(const std::string& text) {
  Line line;
  for (const std::string& word : words(text)) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos || colon == 0) throw std::invalid_argument("not a note: " + word);
    Note n;
    n.length = std::stoi(word.substr(colon + 1));
    if (n.length <= 0) throw std::invalid_argument("no length: " + word);
    const std::string keys = word.substr(0, colon);
    // A rest keeps its length but has no keys, so it moves the time on without sounding.
    if (keys != "r") {
      std::size_t from = 0;
      // The equals sign lets a trailing plus reach key_of with an empty name and throw, instead of
      // being ignored.
      while (from <= keys.size()) {
        const std::size_t plus = keys.find('+', from);
        n.keys.push_back(key_of(keys.substr(from, plus - from)));
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    line.push_back(n);
  }
  return line;
}

// A chord counts once, as its keys share one length.
int length_of(const Line& line) {
  int total = 0;
  for (const Note& n : line) total += n.length;
  return total;
}

Line repeated(const Line& line, int times) {
  Line out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), line.begin(), line.end());
  return out;
}

Line joined(const std::vector<Line>& lines) {
  Line out;
  for (const Line& l : lines) out.insert(out.end(), l.begin(), l.end());
  return out;
}

Line transposed(const Line& line, int semitones) {
  Line out = line;
  for (Note& n : out)
    for (int& k : n.keys) k += semitones;
  return out;
}

Line rest(int length) { return {note(length, {})}; }

// Each chord name fills unit sixteenths in both lines, which keeps bass and chords in step; the
// waltz needs a unit of at least 4 for that, because of its opening rest. The std::min calls
// shorten the last note when unit is no multiple of the step.
Accompaniment accompany(const std::string& progression, int unit, Style style) {
  Accompaniment a;
  for (const std::string& name : words(progression)) {
    const Chord c = chord_of(name);
    switch (style) {
      case Style::sustained:
        a.bass.push_back(note(unit, {c.bass}));
        a.chords.push_back(note(unit, c.keys));
        break;
      case Style::waltz:
        a.bass.push_back(note(unit, {c.bass}));
        a.chords.push_back(note(4, {}));
        for (int beat = 4; beat < unit; beat += 4) a.chords.push_back(note(std::min(4, unit - beat), c.keys));
        break;
      case Style::alberti: {
        a.bass.push_back(note(unit, {c.bass}));
        // Low, high, middle, high, an octave up: a C chord gives 60, 67, 64, 67. A seventh is left
        // out.
        const std::array<int, 4> order = {c.keys[0], c.keys[2], c.keys[1], c.keys[2]};
        for (int at = 0, i = 0; at < unit; at += 2, ++i)
          a.chords.push_back(note(std::min(2, unit - at), {order[static_cast<std::size_t>(i % 4)] + 12}));
        break;
      }
      case Style::pulse:
        // In eighths the bass plays root, root, fifth, root: 36, 36, 43, 36 for C.
        for (int at = 0, i = 0; at < unit; at += 2, ++i)
          a.bass.push_back(note(std::min(2, unit - at), {i % 4 == 2 ? c.bass + 7 : c.bass}));
        for (int at = 0; at < unit; at += 4) a.chords.push_back(note(std::min(4, unit - at), c.keys));
        break;
    }
  }
  return a;
}

Line drum_line(int key, const std::string& pattern, int times) {
  Line once;
  // One character is one sixteenth, and whatever is not x is a rest, so x..x strikes on the first
  // and fourth.
  for (char c : pattern) once.push_back(note(1, c == 'x' ? std::vector<int>{key} : std::vector<int>{}));
  return repeated(once, times);
}

}  // namespace demo
