#pragma once

// The framing of a Standard MIDI File checked before any library parses it:
// the header, every chunk inside the file, and every event of every track
// inside its chunk, with the lengths that the event kinds need. What passes
// is handed on as a clean file of the header and the track chunks alone
// (a RIFF wrapper and chunks of other kinds left out), so that the parser
// never meets bytes it could stumble over.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace convert::midi {

struct SmfFraming {
  std::optional<std::vector<std::uint8_t>> clean;  // the file to parse
  std::string error;                               // else the cause, one line
  int format = 0;
  int tracks = 0;
  std::uint16_t division = 0;
  std::size_t events = 0;  // in all the tracks
};

SmfFraming check_smf_framing(std::span<const std::uint8_t> file);

}  // namespace convert::midi
