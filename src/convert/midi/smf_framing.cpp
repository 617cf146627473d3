#include "convert/midi/smf_framing.h"

#include <cstring>

namespace convert::midi {
namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at + 3]) << 24 | static_cast<std::uint32_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(b[at + 1]) << 8 | b[at];
}
bool tag(std::span<const std::uint8_t> b, std::size_t at, const char* name) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, name, 4) == 0;
}

// A RIFF MIDI file (RMID) holds a Standard MIDI File in its "data" chunk.
std::span<const std::uint8_t> unwrap_riff(std::span<const std::uint8_t> file) {
  if (!tag(file, 0, "RIFF") || !tag(file, 8, "RMID")) return file;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::size_t size = le32(file, at + 4);
    if (tag(file, at, "data")) return file.subspan(at + 8, std::min(size, file.size() - at - 8));
    at += 8 + size + (size & 1);
  }
  return {};
}

// The smallest lengths of the meta events whose contents a parser reads at
// fixed places.
std::uint32_t meta_minimum(std::uint8_t type) {
  switch (type) {
    case 0x00:
      return 2;  // sequence number
    case 0x20:
      return 1;  // channel prefix
    case 0x21:
      return 1;  // port
    case 0x51:
      return 3;  // tempo
    case 0x54:
      return 5;  // SMPTE offset
    case 0x58:
      return 4;  // time signature
    case 0x59:
      return 2;  // key signature
    default:
      return 0;
  }
}

// Walks one track's events; empty when they all lie inside the chunk.
class TrackWalk {
 public:
  TrackWalk(std::span<const std::uint8_t> track, int number) : b_(track), number_(number) {}

  std::size_t events() const { return events_; }

  std::string check() {
    std::uint8_t running = 0;
    while (at_ < b_.size()) {
      ++events_;
      std::uint32_t delta = 0;
      if (std::string e = number(delta, "a delta time"); !e.empty()) return e;
      if (at_ >= b_.size()) return cut("an event");
      const std::size_t event_at = at_;
      std::uint8_t status = b_[at_];
      if (status >= 0x80) {
        ++at_;
      } else if (running == 0) {
        return fault("a data byte with no status before it", event_at);
      } else {
        status = running;
      }
      if (status == 0xFF) {
        if (at_ >= b_.size()) return cut("a meta event");
        const std::uint8_t type = b_[at_++];
        std::uint32_t length = 0;
        if (std::string e = number(length, "a meta event's length"); !e.empty()) return e;
        if (length > b_.size() - at_) return cut("a meta event");
        if (length < meta_minimum(type)) return fault("a meta event too short for its type", event_at);
        at_ += length;
      } else if (status == 0xF0 || status == 0xF7) {
        std::uint32_t length = 0;
        if (std::string e = number(length, "a system exclusive message's length"); !e.empty()) return e;
        if (length > b_.size() - at_) return cut("a system exclusive message");
        at_ += length;
      } else if (status > 0xF0) {
        return fault("a system message that has no place in a file", event_at);
      } else {
        running = status;
        const std::size_t data = (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
        for (std::size_t i = 0; i < data; ++i) {
          if (at_ >= b_.size()) return cut("a channel message");
          if (b_[at_] >= 0x80) return fault("a channel message cut short by a status byte", at_);
          ++at_;
        }
      }
    }
    return {};
  }

 private:
  // A variable-length number: at most four bytes of seven bits. Empty when
  // it reads whole, else what is wrong with it.
  std::string number(std::uint32_t& value, const char* what) {
    value = 0;
    const std::size_t start = at_;
    for (int i = 0; i < 4; ++i) {
      if (at_ >= b_.size()) return cut(what);
      const std::uint8_t byte = b_[at_++];
      value = value << 7 | (byte & 0x7Fu);
      if (byte < 0x80) return {};
    }
    return fault((std::string(what) + " longer than four bytes").c_str(), start);
  }
  std::string cut(const char* what) const {
    return "truncated: track " + std::to_string(number_) + " ends inside " + what;
  }
  std::string fault(const char* what, std::size_t where) const {
    return "damaged: track " + std::to_string(number_) + " has " + what + " at byte " + std::to_string(where) +
           " of the track";
  }

  std::span<const std::uint8_t> b_;
  int number_;
  std::size_t at_ = 0;
  std::size_t events_ = 0;
};

}  // namespace

SmfFraming check_smf_framing(std::span<const std::uint8_t> whole) {
  SmfFraming result;
  const std::span<const std::uint8_t> file = unwrap_riff(whole);
  if (file.empty() && !whole.empty() && tag(whole, 0, "RIFF")) {
    result.error = "not a MIDI file: a RIFF file without MIDI data";
    return result;
  }
  if (file.size() < 8 || !tag(file, 0, "MThd")) {
    const bool begun = !file.empty() && std::memcmp(file.data(), "MThd", std::min<std::size_t>(file.size(), 4)) == 0;
    result.error = begun ? "truncated: the file ends inside its header" : "not a MIDI file (no MThd header)";
    return result;
  }
  const std::uint32_t header_length = be32(file, 4);
  if (header_length < 6) {
    result.error = "damaged: the MIDI header is too short";
    return result;
  }
  if (header_length > file.size() - 8) {
    result.error = "truncated: the file ends inside its header";
    return result;
  }
  result.format = be16(file, 8);
  result.tracks = be16(file, 10);
  result.division = be16(file, 12);
  if (result.format == 2) {
    result.error = "unsupported: format 2 (independent sequences); only formats 0 and 1 are";
    return result;
  }
  if (result.format > 2) {
    result.error = "unsupported: MIDI file format " + std::to_string(result.format);
    return result;
  }
  if (result.tracks == 0) {
    result.error = "empty: the file declares no tracks";
    return result;
  }
  if (result.division == 0 || ((result.division & 0x8000) != 0 && (result.division & 0xFF) == 0)) {
    result.error = "damaged: the header's time division is 0";
    return result;
  }

  std::vector<std::uint8_t> clean(file.begin(), file.begin() + 14);
  clean[7] = 6;  // header length: the six bytes kept
  clean[4] = clean[5] = clean[6] = 0;
  std::size_t at = 8 + header_length;
  int found = 0;
  while (found < result.tracks) {
    if (at >= file.size()) {
      result.error = "truncated: " + std::to_string(found) + " of the " + std::to_string(result.tracks) +
                     " tracks the header declares";
      return result;
    }
    if (file.size() - at < 8) {
      result.error = "truncated: the file ends inside a chunk header";
      return result;
    }
    const std::uint32_t length = be32(file, at + 4);
    if (length > file.size() - at - 8) {
      result.error = tag(file, at, "MTrk")
                         ? "truncated: track " + std::to_string(found + 1) + " is cut off (" +
                               std::to_string(file.size() - at - 8) + " of its " + std::to_string(length) + " bytes)"
                         : "truncated: a chunk is cut off";
      return result;
    }
    if (tag(file, at, "MTrk")) {
      const std::span<const std::uint8_t> track = file.subspan(at + 8, length);
      TrackWalk walk(track, found + 1);
      std::string fault = walk.check();
      result.events += walk.events();
      if (!fault.empty()) {
        result.error = std::move(fault);
        return result;
      }
      clean.insert(clean.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      ++found;
    }
    at += 8 + length;
  }
  result.clean = std::move(clean);
  return result;
}

}  // namespace convert::midi
