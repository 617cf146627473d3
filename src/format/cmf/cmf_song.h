#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/cmf/cmf_music.h"

namespace cmf {

// The fixed header (every field little-endian) and one instrument record.
inline constexpr std::size_t header_size = 40;
inline constexpr std::size_t instrument_size = 16;

// One 16-byte instrument record: modulator/carrier 20h, 23h, 40h, 43h, 60h,
// 63h, 80h, 83h, E0h, E3h, then C0h, then 5 unused bytes.
struct Instrument {
  std::array<std::uint8_t, instrument_size> bytes{};
  bool operator==(const Instrument&) const = default;
};

// Where a file holds a song's parts, as the reader found them. The writer
// lays a song out by itself and does not look at it.
struct Layout {
  std::size_t file_bytes = 0;
  std::uint16_t instrument_offset = 0;
  std::uint16_t music_offset = 0;
  std::uint16_t title_offset = 0;  // 0: none
  std::uint16_t composer_offset = 0;
  std::uint16_t remarks_offset = 0;
};

// A CMF song, as encode writes it and read_song gives it back.
struct Song {
  std::uint16_t version = 0x0101;  // major in the high byte: 0101h is 1.1
  std::uint16_t ticks_per_quarter = 48;
  std::uint16_t ticks_per_second = 96;
  std::uint16_t tempo = 120;             // the header's basic tempo
  std::string title, composer, remarks;  // empty: none (offset 0) when written
  std::vector<Instrument> instruments;
  // The music block: MIDI-like events, each after a variable-length delta
  // time in ticks. Read, it ends with the end event FF 2F 00.
  std::vector<std::uint8_t> music;
  // The channels marked in the channel-in-use table. When empty on writing,
  // the channels that the music block's channel events name.
  std::vector<int> channels_in_use;
  // The instrument block at an odd offset (else an even one), the music
  // right after it.
  bool odd_instrument_offset = false;

  // Only what read_song gives:
  Layout layout;
  Music parsed;  // `music` as its events, with the tick and offset of its end
};

}  // namespace cmf
