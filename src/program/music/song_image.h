#pragma once

#include <cstdint>

#include "machine/pc/far_address.h"
#include "program/music/song_capacity.h"

// The song buffer: 32,766 16-bit words holding one whole CMF file from
// offset 0 of its own segment, with the length of the file last loaded.
struct SongImage {
  std::uint16_t segment = 0;  // 0 until reserved
  std::int32_t file_length = 0;

  // The address of word n (from 1): the buffer's segment, offset 2(n - 1).
  machine::FarAddress word_address(std::int32_t n) const { return {segment, static_cast<std::uint16_t>(2 * (n - 1))}; }
  std::uint8_t byte_at(std::uint32_t offset) const;
  std::uint16_t word_at(std::uint32_t offset) const;  // little-endian, at a byte offset
};

// The header fields of a CMF file that the program reads.
struct CmfHeader {
  std::uint8_t signature[4] = {};
  std::uint16_t version = 0;
  std::uint16_t instrument_offset = 0;
  std::uint16_t music_offset = 0;
  std::uint16_t ticks_per_second = 0;
  std::uint16_t title_offset = 0;
  std::uint16_t composer_offset = 0;
  std::uint16_t instrument_count = 0;
};

CmfHeader read_cmf_header(const SongImage& image);

// The program's one song buffer.
SongImage& song_buffer();
void reset_song_buffer();
// Reserves the song buffer (the end of the title screen); "Out of memory"
// ends the program when it cannot be had.
void reserve_song_buffer();
