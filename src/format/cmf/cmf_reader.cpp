/*
 * Parses a CMF file into a Song and turns its ticks into seconds. read_song checks the signature
 * and header size before reading fixed header fields, then follows their offsets to the
 * instruments, the texts and the music. A bad instrument block or music stream fails the whole
 * read, while a text offset past the end merely gives an empty text.
 */
#include "format/cmf/cmf_reader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cmf {

namespace {

// Low byte first; the caller must have checked that both bytes are there.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

double timer_divisor(std::uint16_t ticks_per_second) {
  // A PC timer loaded with 0 counts 65,536 steps, the longest period it has; this also avoids
  // dividing by zero.
  return ticks_per_second == 0 ? 65'536.0 : std::round(kTimerInputHz / ticks_per_second);
}

double played_seconds(const Song& song, std::uint64_t tick) {
  // Goes by the rounded divisor, not the header's rate, so the length matches what a timer with
  // whole divisors would play.
  return static_cast<double>(tick) * timer_divisor(song.ticks_per_second) / kTimerInputHz;
}

std::string header_text(std::span<const std::uint8_t> bytes, std::uint16_t offset) {
  std::string text;
  if (offset == 0) return text;
  // Stops at a zero byte or the file's end, so an unterminated text is still taken.
  for (std::size_t i = offset; i < bytes.size() && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

std::optional<Song> read_song(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < 4 || bytes[0] != 'C' || bytes[1] != 'T' || bytes[2] != 'M' || bytes[3] != 'F') {
    error = "not a CMF file: it does not begin with \"CTMF\"";
    return std::nullopt;
  }
  if (bytes.size() < header_size) {
    error = "cut off inside its header: " + std::to_string(bytes.size()) + " bytes, " + std::to_string(header_size) +
            " needed";
    return std::nullopt;
  }
  Song song;
  // A reference, so the offsets set through it land in the song itself.
  Layout& at = song.layout;
  at.file_bytes = bytes.size();
  song.version = u16(bytes, 4);
  at.instrument_offset = u16(bytes, 6);
  at.music_offset = u16(bytes, 8);
  song.ticks_per_quarter = u16(bytes, 10);
  song.ticks_per_second = u16(bytes, 12);
  at.title_offset = u16(bytes, 14);
  at.composer_offset = u16(bytes, 16);
  at.remarks_offset = u16(bytes, 18);
  for (int channel = 0; channel < 16; ++channel) {
    if (bytes[20 + static_cast<std::size_t>(channel)] != 0) song.channels_in_use.push_back(channel);
  }
  const std::uint16_t instrument_count = u16(bytes, 36);
  song.tempo = u16(bytes, 38);
  song.odd_instrument_offset = at.instrument_offset % 2 != 0;

  const std::size_t instruments_end = at.instrument_offset + instrument_size * instrument_count;
  // Checked once for all the records; a block that ends exactly at the file's end passes.
  if (instruments_end > bytes.size()) {
    error = "its instrument block (" + std::to_string(instrument_count) + " records at offset " +
            std::to_string(at.instrument_offset) + ") runs past the file's end at " + std::to_string(bytes.size());
    return std::nullopt;
  }
  for (std::uint16_t i = 0; i < instrument_count; ++i) {
    Instrument r;
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at.instrument_offset + instrument_size * i);
    std::copy_n(from, r.bytes.size(), r.bytes.begin());
    song.instruments.push_back(r);
  }
  song.title = header_text(bytes, at.title_offset);
  song.composer = header_text(bytes, at.composer_offset);
  song.remarks = header_text(bytes, at.remarks_offset);

  auto music = read_music(bytes, at.music_offset, error);
  if (!music) return std::nullopt;
  song.parsed = std::move(*music);
  // end_offset counts from the file's start, so the copy runs from the first delay through the end
  // event and leaves out whatever follows.
  song.music.assign(bytes.begin() + at.music_offset,
                    bytes.begin() + static_cast<std::ptrdiff_t>(song.parsed.end_offset));
  return song;
}

}  // namespace cmf
