/*
 * Turns lines of flat JSON objects into TraceEvents. Both file readers collect lines and pass them
 * to parse_trace, which skips empty ones and gives each other line to a Parser of its own. The
 * parser walks the line once with a single index that its methods share, and a malformed line
 * throws.
 */
#include "support/trace_reader.h"

#include <fstream>
#include <stdexcept>

namespace testing_support {

const std::string& TraceEvent::operator[](const std::string& key) const {
  // Static because the result is a reference: a missing key needs an empty text that outlives the
  // call. Use has() to tell a missing field from an empty one.
  static const std::string empty;
  auto it = fields.find(key);
  return it == fields.end() ? empty : it->second;
}

namespace {

struct Parser {
  const std::string& s;
  std::size_t i = 0;

  void skip() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  void expect(char c) {
    skip();
    if (i >= s.size() || s[i] != c) throw std::runtime_error("bad trace line: " + s);
    ++i;
  }
  // Folds a two-byte sequence back into one character below 100h: C3 A9 gives 3 << 6 | 29h = E9h.
  // ASCII passes unchanged.
  unsigned utf8() {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    unsigned cp = b & 0x1F;
    if (i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\') {
        ++i;
        const char e = s[i++];
        if (e == 'u') {
          out.push_back(static_cast<char>(std::stoi(s.substr(i, 4), nullptr, 16)));
          i += 4;
        } else if (e == 'n') {
          out.push_back('\n');
        } else {
          out.push_back(e);
        }
      } else {
        out.push_back(static_cast<char>(utf8()));
      }
    }
    expect('"');
    return out;
  }
  // Quoted values are unescaped; others are copied as written up to the next comma or closing
  // brace.
  std::string scalar() {
    skip();
    if (s[i] == '"') return string();
    const std::size_t start = i;
    while (i < s.size() && s[i] != ',' && s[i] != '}') ++i;
    return s.substr(start, i - start);
  }
};

}  // namespace

TraceEvent parse_trace_line(const std::string& line) {
  Parser p{line};
  TraceEvent e;
  p.expect('{');
  for (;;) {
    p.skip();
    if (p.s[p.i] == '}') break;
    const std::string key = p.string();
    p.expect(':');
    const std::string value = p.scalar();
    if (key == "t") {
      e.t = std::stod(value);
    } else if (key == "ev") {
      e.ev = value;
    } else {
      e.fields[key] = value;
    }
    p.skip();
    if (p.s[p.i] == ',') ++p.i;
  }
  return e;
}

std::vector<TraceEvent> parse_trace(const std::vector<std::string>& lines) {
  std::vector<TraceEvent> out;
  for (const auto& l : lines) {
    if (!l.empty()) out.push_back(parse_trace_line(l));
  }
  return out;
}

std::vector<TraceEvent> read_trace_file(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return parse_trace(lines);
}

std::vector<TraceEvent> read_trace_so_far(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (in.eof()) break;  // no newline after it: still being written
    lines.push_back(l);
  }
  return parse_trace(lines);
}

std::vector<TraceEvent> events_of(const std::vector<TraceEvent>& all, const std::string& ev) {
  std::vector<TraceEvent> out;
  for (const auto& e : all) {
    if (e.ev == ev) out.push_back(e);
  }
  return out;
}

}  // namespace testing_support
