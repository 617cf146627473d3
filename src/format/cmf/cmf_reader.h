#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/cmf/cmf_music.h"
#include "format/cmf/cmf_writer.h"

namespace cmf {

// The fixed header of a CMF file, every field little-endian.
struct Header {
  static constexpr std::size_t kBytes = 40;

  std::uint16_t version = 0;  // major in the high byte: 0101h is 1.1
  std::uint16_t instrument_offset = 0;
  std::uint16_t music_offset = 0;
  std::uint16_t ticks_per_quarter = 0;
  std::uint16_t ticks_per_second = 0;
  std::uint16_t title_offset = 0;  // 0: none
  std::uint16_t composer_offset = 0;
  std::uint16_t remarks_offset = 0;
  std::array<std::uint8_t, 16> channel_in_use{};
  std::uint16_t instrument_count = 0;
  std::uint16_t basic_tempo = 0;
};

// A whole CMF song as its file gives it.
struct SongFile {
  std::size_t file_bytes = 0;
  Header header;
  std::string title, composer, remarks;  // empty when the offset is 0
  std::vector<Instrument> instruments;
  Music music;
};

// Reads a CMF file's bytes. A file that cannot be read as a song (not CMF,
// cut short, a block outside the file, music that does not parse) gives
// nothing and one sentence in `error` saying why.
std::optional<SongFile> read_song(std::span<const std::uint8_t> bytes, std::string& error);

// The PC timer's input, and the divisor the show sets it to for a song's
// clock: the nearest to that many ticks a second, or the slowest (65,536)
// for a clock of 0.
inline constexpr double kTimerInputHz = 1'193'180.0;
double timer_divisor(std::uint16_t ticks_per_second);

// Seconds from the music's start as the show plays the song, by that timer.
double played_seconds(const SongFile& song, std::uint64_t tick);

// A header text: the bytes from `offset` up to a zero byte or the file's
// end; "" for offset 0.
std::string header_text(std::span<const std::uint8_t> bytes, std::uint16_t offset);

}  // namespace cmf
