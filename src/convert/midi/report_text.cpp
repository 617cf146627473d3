// The converter's report, one line for a person, one JSON object for tools.
#include <cmath>
#include <cstdio>
#include <string>

#include "convert/midi/midi_to_cmf.h"

namespace convert::midi {
namespace {

std::string minutes(double seconds) {
  const long tenths = std::lround(seconds * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

std::string report_line(std::string_view file_name, const ConvertResult& result) {
  std::string line(file_name);
  if (!result.ok()) return line + ": cannot convert: " + result.error;
  const ConvertReport& r = result.song->report;
  line +=
      ": " + minutes(r.seconds) + ", " + grouped(r.bytes) + " bytes, " + std::to_string(r.instruments) + " instruments";
  const auto notes = r.kinds.find("note");
  const KindCount n = notes == r.kinds.end() ? KindCount{} : notes->second;
  line += "; notes " + grouped(n.kept) + " of " + grouped(n.in) + " (" + grouped(r.notes_dropped_for_voices) +
          " dropped for want of voices, " + grouped(r.notes_cut_short) + " cut short";
  if (r.notes_silent > 0) line += ", " + grouped(r.notes_silent) + " silent";
  if (r.notes_unplayable > 0) line += ", " + grouped(r.notes_unplayable) + " drums without a sound";
  if (r.drums_borrowed > 0) line += ", " + grouped(r.drums_borrowed) + " drums on a neighbour's sound";
  if (r.notes_after_cut > 0) line += ", " + grouped(r.notes_after_cut) + " after the cut";
  line += ")";
  std::string kept, dropped;
  for (const auto& [kind, count] : r.kinds) {
    if (kind == "note") continue;
    if (count.kept > 0) {
      kept += (kept.empty() ? "" : ", ") + kind + " " + grouped(count.kept);
      if (count.dropped() > 0) kept += " of " + grouped(count.in);
    } else if (count.in > 0) {
      dropped += (dropped.empty() ? "" : ", ") + kind + " " + grouped(count.in);
    }
  }
  if (!kept.empty()) line += "; kept " + kept;
  if (!dropped.empty()) line += "; dropped " + dropped;
  if (r.bends_clamped > 0) line += "; " + grouped(r.bends_clamped) + " bends beyond reach";
  if (r.second_voices > 0) line += "; " + grouped(r.second_voices) + " second voices";
  if (r.thinned_to_fit) line += "; bends thinned to fit";
  if (r.cut_seconds)
    line += "; cut at the end of bar " + std::to_string(*r.cut_bar) + " (" + minutes(*r.cut_seconds) + ")";
  return line;
}

std::string report_json(std::string_view file_name, const ConvertResult& result) {
  std::string j = "{\"file\":" + json_string(file_name);
  if (!result.ok()) return j + ",\"ok\":false,\"error\":" + json_string(result.error) + "}";
  const Converted& c = *result.song;
  const ConvertReport& r = c.report;
  j += ",\"ok\":true,\"title\":" + json_string(c.title) + ",\"composer\":" + json_string(c.composer);
  j += ",\"seconds\":" + number(r.seconds) + ",\"midi_seconds\":" + number(r.midi_seconds);
  j += ",\"bytes\":" + std::to_string(r.bytes) + ",\"ticks_per_second\":" + std::to_string(r.ticks_per_second);
  j += ",\"instruments\":" + std::to_string(r.instruments);
  j += ",\"notes_dropped_for_voices\":" + std::to_string(r.notes_dropped_for_voices);
  j += ",\"notes_cut_short\":" + std::to_string(r.notes_cut_short);
  j += ",\"notes_silent\":" + std::to_string(r.notes_silent);
  j += ",\"notes_unplayable\":" + std::to_string(r.notes_unplayable);
  j += ",\"drums_borrowed\":" + std::to_string(r.drums_borrowed);
  j += ",\"notes_after_cut\":" + std::to_string(r.notes_after_cut);
  j += ",\"bends_clamped\":" + std::to_string(r.bends_clamped);
  j += ",\"second_voices\":" + std::to_string(r.second_voices);
  j += ",\"thinned_to_fit\":" + std::string(r.thinned_to_fit ? "true" : "false");
  j += ",\"cut\":";
  j += r.cut_seconds ? "{\"seconds\":" + number(*r.cut_seconds) + ",\"bar\":" + std::to_string(*r.cut_bar) + "}"
                     : std::string("null");
  j += ",\"kinds\":{";
  bool first = true;
  for (const auto& [kind, count] : r.kinds) {
    j += (first ? "" : ",") + json_string(kind) + ":{\"in\":" + std::to_string(count.in) +
         ",\"kept\":" + std::to_string(count.kept) + "}";
    first = false;
  }
  return j + "}}";
}

}  // namespace convert::midi
