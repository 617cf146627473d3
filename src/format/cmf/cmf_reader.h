#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "format/cmf/cmf_song.h"

namespace cmf {

// Reads a CMF file's bytes. A file that cannot be read as a song (not CMF,
// cut short, a block outside the file, music that does not parse) gives
// nothing and one sentence in `error` saying why.
std::optional<Song> read_song(std::span<const std::uint8_t> bytes, std::string& error);

// The PC timer's input, and the divisor the show sets it to for a song's
// clock: the nearest to that many ticks a second, or the slowest (65,536)
// for a clock of 0.
inline constexpr double kTimerInputHz = 1'193'180.0;
double timer_divisor(std::uint16_t ticks_per_second);

// Seconds from the music's start as the show plays the song, by that timer.
double played_seconds(const Song& song, std::uint64_t tick);

// A header text: the bytes from `offset` up to a zero byte or the file's
// end; "" for offset 0.
std::string header_text(std::span<const std::uint8_t> bytes, std::uint16_t offset);

}  // namespace cmf
