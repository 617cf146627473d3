#include "program/music/song_image.h"

#include "machine/pc/cpu.h"
#include "machine/runtime/runtime.h"

namespace {
SongImage g_song_buffer;
}

std::uint8_t SongImage::byte_at(std::uint32_t offset) const {
  return rt::current().cpu().memory().read8({segment, static_cast<std::uint16_t>(offset)});
}

std::uint16_t SongImage::word_at(std::uint32_t offset) const {
  return static_cast<std::uint16_t>(byte_at(offset) | (byte_at(offset + 1) << 8));
}

CmfHeader read_cmf_header(const SongImage& image) {
  CmfHeader h;
  for (std::uint32_t i = 0; i < 4; ++i) h.signature[i] = image.byte_at(i);
  h.version = image.word_at(4);
  h.instrument_offset = image.word_at(6);
  h.music_offset = image.word_at(8);
  h.ticks_per_second = image.word_at(12);
  h.title_offset = image.word_at(14);
  h.composer_offset = image.word_at(16);
  h.instrument_count = image.word_at(36);
  return h;
}

SongImage& song_buffer() { return g_song_buffer; }
void reset_song_buffer() { g_song_buffer = SongImage{}; }

void reserve_song_buffer() { g_song_buffer.segment = rt::current().reserve_block(kSongCapacity).segment; }
