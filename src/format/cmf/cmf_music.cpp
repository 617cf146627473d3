/*
 * Decodes a CMF music block into a list of events with absolute ticks. read_music loops over delay
 * and event, pulling bytes through a Reader that checks each step against the file's end, and
 * returns only at the end event; a stream without one fails. Running status and the tick sum carry
 * over from event to event.
 */
#include "format/cmf/cmf_music.h"

namespace cmf {

namespace {

using events::data_bytes;
using events::kEndOfTrack;
using events::kMeta;

std::string at(std::size_t offset) { return " at offset " + std::to_string(offset); }

// A cursor over the whole file, so its positions are file offsets and can go into messages as they
// are. The start must not lie past the end, or the subtraction in skip would wrap.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t offset) : bytes_(bytes), pos_(offset) {}

  std::size_t pos() const { return pos_; }
  bool byte(std::uint8_t& b) {
    if (pos_ >= bytes_.size()) return false;
    b = bytes_[pos_++];
    return true;
  }
  // A MIDI variable-length number: at most four bytes of seven bits each.
  bool number(std::uint32_t& value, std::string& error) {
    const std::size_t start = pos_;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) {
        error = "the music is cut off inside a number" + at(start);
        return false;
      }
      // Each byte adds seven bits, the highest first, and a clear top bit ends the number: 81 48
      // gives (1 << 7) | 48h = 200.
      value = (value << 7) | (b & 0x7Fu);
      if ((b & 0x80) == 0) return true;
    }
    error = "a number longer than four bytes" + at(start);
    return false;
  }
  bool skip(std::uint32_t n, std::size_t from, std::string& error) {
    // Compared with what is left rather than by adding to the position, so a huge length cannot
    // overflow the sum.
    if (n > bytes_.size() - pos_) {
      error = "an event's " + std::to_string(n) + " bytes run past the file's end" + at(from);
      return false;
    }
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

}  // namespace

EventKind MusicEvent::kind() const {
  switch (status >> 4) {
    case 0x8:
      return EventKind::note_off;
    case 0x9:
      return data2 == 0 ? EventKind::note_on_zero : EventKind::note_on;
    case 0xA:
      return EventKind::key_pressure;
    case 0xB:
      return EventKind::controller;
    case 0xC:
      return EventKind::program;
    case 0xD:
      return EventKind::channel_pressure;
    case 0xE:
      return EventKind::pitch_bend;
    default:
      break;
  }
  if (status == 0xF0 || status == 0xF7) return EventKind::sysex;
  return status == kMeta ? EventKind::meta : EventKind::system;
}

std::optional<Music> read_music(std::span<const std::uint8_t> bytes, std::size_t offset, std::string& error) {
  // The meta branch tells by an empty text that no reason was given yet, so an old message must
  // not linger.
  error.clear();
  if (offset >= bytes.size()) {
    error = "the music block's offset " + std::to_string(offset) + " lies past the file's end";
    return std::nullopt;
  }
  Music music;
  Reader in(bytes, offset);
  std::uint8_t running = 0;
  std::uint64_t tick = 0;
  for (;;) {
    if (in.pos() >= bytes.size()) {
      error = "the music has no end event (FF 2F 00) before the file's end";
      return std::nullopt;
    }
    std::uint32_t delay = 0;
    if (!in.number(delay, error)) return std::nullopt;
    tick += delay;
    MusicEvent e;
    e.tick = tick;
    e.offset = in.pos();
    std::uint8_t b = 0;
    if (!in.byte(b)) {
      error = "the music is cut off after a delay" + at(e.offset);
      return std::nullopt;
    }
    int have = 0;
    std::uint8_t data[2] = {0, 0};
    if (b < 0x80) {
      if (running == 0) {
        error = "a data byte with no status before it" + at(e.offset);
        return std::nullopt;
      }
      e.status = running;
      // With running status the byte just read is already the first data byte: after 90 3C 40, a
      // next event 3E 40 starts with 3E here and the loop below reads only 40.
      data[have++] = b;
    } else {
      e.status = b;
      // Only channel messages set the running status; system and meta events leave it as it was.
      if (b < 0xF0) running = b;
    }
    if (e.status == kMeta) {
      if (!in.byte(e.data1) || !in.number(e.length, error) || !in.skip(e.length, e.offset, error)) {
        // number and skip word their own failures, but byte does not, so an empty text means the
        // type byte was missing.
        if (error.empty()) error = "the music is cut off inside a meta event" + at(e.offset);
        return std::nullopt;
      }
      // Tested after the skip, so end_offset lies past the event's length and any bytes it
      // carries.
      if (e.data1 == kEndOfTrack) {
        music.end_tick = tick;
        music.end_offset = in.pos();
        return music;
      }
    } else if (e.status == 0xF0 || e.status == 0xF7) {
      if (!in.number(e.length, error) || !in.skip(e.length, e.offset, error)) return std::nullopt;
    } else {
      for (; have < data_bytes(e.status); ++have) {
        if (!in.byte(data[have])) {
          error = "the music is cut off inside an event" + at(e.offset);
          return std::nullopt;
        }
        if (data[have] >= 0x80) {
          error = "a status byte where a data byte belongs" + at(in.pos() - 1);
          return std::nullopt;
        }
      }
      e.data1 = data[0];
      e.data2 = data[1];
    }
    music.events.push_back(e);
  }
}

}  // namespace cmf
