/*
 * Lays a song out as one growing byte vector. The header is reserved as zeros, then texts,
 * instruments and music are appended in turn, and each block's offset is written into the header
 * once its place is known, so the order of the appends is the order in the file. A song that lists
 * no channels has its music walked to find them.
 */
#include "format/cmf/cmf_writer.h"

#include <set>

namespace cmf {
namespace {

// Low byte first. Both bytes must already exist in the vector, since nothing here grows it.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFFu);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

// Offset 0 can mean "no text" because the header fills the first 40 bytes, so no stored text
// begins there.
std::size_t append_text(std::vector<std::uint8_t>& out, const std::string& text) {
  if (text.empty()) return 0;
  const std::size_t at = out.size();
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return at;
}

// Walks the music block as the sequencer would, collecting the channels of
// channel events, so the channel-in-use table matches the music.
std::set<int> channels_named(const std::vector<std::uint8_t>& music) {
  std::set<int> channels;
  std::size_t i = 0;
  int running = 0;
  const auto n = music.size();
  while (i < n) {
    while (i < n && (music[i] & 0x80) != 0) ++i;  // delta time
    // Steps over the last delta byte, the one with bit 7 clear, and stops if no event follows it.
    if (++i >= n) break;
    // A data byte here reuses the last channel status. In 00 90 3C 40 60 3C 00 the second event
    // starts at 3C and counts as 90h again; the index stays on 3C because it is already data.
    int status = music[i];
    if (status >= 0x80)
      ++i;
    else
      status = running;
    if (status == 0xFF) {
      if (i + 1 >= n) break;
      // The index stands on the type byte, so this passes type, length and data: 2 bytes for FF 2F
      // 00.
      i += 2u + std::size_t{music[i + 1]};
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      while (i < n && music[i] != 0xF7) ++i;
      ++i;
      continue;
    }
    // Data with no status before it has no known length, so the walk ends with the channels found
    // so far.
    if (status < 0x80) break;
    running = status;
    channels.insert(status & 0x0F);
    const int kind = status & 0xF0;
    i += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  return channels;
}

}  // namespace

Instrument make_instrument(const Operators& op) {
  Instrument in;
  in.bytes = {op.mod_20, op.car_23, op.mod_40, op.car_43, op.mod_60, op.car_63, op.mod_80, op.car_83,
              op.mod_e0, op.car_e3, op.c0,     0,         0,         0,         0,         0};
  return in;
}

std::vector<std::uint8_t> encode(const Song& song) {
  std::vector<std::uint8_t> out(header_size, 0);
  out[0] = 'C';
  out[1] = 'T';
  out[2] = 'M';
  out[3] = 'F';
  put16(out, 4, song.version);
  put16(out, 10, song.ticks_per_quarter);
  put16(out, 12, song.ticks_per_second);
  put16(out, 14, append_text(out, song.title));
  put16(out, 16, append_text(out, song.composer));
  put16(out, 18, append_text(out, song.remarks));

  std::set<int> channels(song.channels_in_use.begin(), song.channels_in_use.end());
  if (song.channels_in_use.empty()) channels = channels_named(song.music);
  for (int channel : channels)
    if (channel >= 0 && channel < 16) out[20 + static_cast<std::size_t>(channel)] = 1;

  put16(out, 36, song.instruments.size());
  put16(out, 38, song.tempo);

  // At most one zero byte fixes the parity. With no texts the size is 40: an even offset needs no
  // padding, an odd one becomes 41.
  if ((out.size() % 2 == 1) != song.odd_instrument_offset) out.push_back(0);
  put16(out, 6, out.size());
  for (const Instrument& instrument : song.instruments)
    out.insert(out.end(), instrument.bytes.begin(), instrument.bytes.end());
  put16(out, 8, out.size());
  out.insert(out.end(), song.music.begin(), song.music.end());
  return out;
}

}  // namespace cmf
