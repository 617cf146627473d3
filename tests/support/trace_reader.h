#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// One line of the machine's trace: "t", "ev" and its fields. Texts come back
// as the show's bytes (U+0000-U+00FF back to 00h-FFh); numbers and booleans
// as their JSON text ("12", "true").
struct TraceEvent {
  double t = 0;
  std::string ev;
  std::map<std::string, std::string> fields;

  const std::string& operator[](const std::string& key) const;
  bool has(const std::string& key) const { return fields.count(key) != 0; }
};

TraceEvent parse_trace_line(const std::string& line);
std::vector<TraceEvent> parse_trace(const std::vector<std::string>& lines);
std::vector<TraceEvent> read_trace_file(const std::string& path);
// The whole lines of a trace that a running show is still writing: a last
// line without its newline is not there yet.
std::vector<TraceEvent> read_trace_so_far(const std::string& path);
// The events of one kind, in order.
std::vector<TraceEvent> events_of(const std::vector<TraceEvent>& all, const std::string& ev);

}  // namespace testing_support
