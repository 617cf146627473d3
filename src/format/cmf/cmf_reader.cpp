#include "format/cmf/cmf_reader.h"

#include <cmath>

namespace cmf {

namespace {

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

double timer_divisor(std::uint16_t ticks_per_second) {
  return ticks_per_second == 0 ? 65'536.0 : std::round(kTimerInputHz / ticks_per_second);
}

double played_seconds(const SongFile& song, std::uint64_t tick) {
  return static_cast<double>(tick) * timer_divisor(song.header.ticks_per_second) / kTimerInputHz;
}

std::string header_text(std::span<const std::uint8_t> bytes, std::uint16_t offset) {
  std::string text;
  if (offset == 0) return text;
  for (std::size_t i = offset; i < bytes.size() && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

std::optional<SongFile> read_song(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < 4 || bytes[0] != 'C' || bytes[1] != 'T' || bytes[2] != 'M' || bytes[3] != 'F') {
    error = "not a CMF file: it does not begin with \"CTMF\"";
    return std::nullopt;
  }
  if (bytes.size() < Header::kBytes) {
    error = "cut off inside its header: " + std::to_string(bytes.size()) + " bytes, " + std::to_string(Header::kBytes) +
            " needed";
    return std::nullopt;
  }
  SongFile song;
  song.file_bytes = bytes.size();
  Header& h = song.header;
  h.version = u16(bytes, 4);
  h.instrument_offset = u16(bytes, 6);
  h.music_offset = u16(bytes, 8);
  h.ticks_per_quarter = u16(bytes, 10);
  h.ticks_per_second = u16(bytes, 12);
  h.title_offset = u16(bytes, 14);
  h.composer_offset = u16(bytes, 16);
  h.remarks_offset = u16(bytes, 18);
  for (std::size_t i = 0; i < h.channel_in_use.size(); ++i) h.channel_in_use[i] = bytes[20 + i];
  h.instrument_count = u16(bytes, 36);
  h.basic_tempo = u16(bytes, 38);

  const std::size_t instruments_end = h.instrument_offset + std::size_t{16} * h.instrument_count;
  if (instruments_end > bytes.size()) {
    error = "its instrument block (" + std::to_string(h.instrument_count) + " records at offset " +
            std::to_string(h.instrument_offset) + ") runs past the file's end at " + std::to_string(bytes.size());
    return std::nullopt;
  }
  for (std::uint16_t i = 0; i < h.instrument_count; ++i) {
    Instrument r;
    for (std::size_t k = 0; k < r.bytes.size(); ++k) r.bytes[k] = bytes[h.instrument_offset + 16u * i + k];
    song.instruments.push_back(r);
  }
  song.title = header_text(bytes, h.title_offset);
  song.composer = header_text(bytes, h.composer_offset);
  song.remarks = header_text(bytes, h.remarks_offset);

  auto music = read_music(bytes, h.music_offset, error);
  if (!music) return std::nullopt;
  song.music = std::move(*music);
  return song;
}

}  // namespace cmf
