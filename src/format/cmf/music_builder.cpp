/*
 * Builds a music block by appending to one byte vector. The named events go through event, which
 * writes the delta time and then the status and data bytes, while delta and raw append their bytes
 * with no event around them. Calls return the builder so they can be chained, and their order is
 * the order of the music. Nothing adds the end event by itself: the caller finishes with end.
 */
#include <algorithm>

#include "format/cmf/cmf_writer.h"

namespace cmf {

// Collects 7-bit groups from the low end, then reverses them. For 200 it stores 48h, then 81h, and
// gives 81 48. Zero still gives one byte, 00, because the first group is stored before the loop.
std::vector<std::uint8_t> variable_length(std::uint32_t value) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(value & 0x7Fu)};
  while ((value >>= 7) != 0) out.push_back(static_cast<std::uint8_t>(0x80u | (value & 0x7Fu)));
  std::reverse(out.begin(), out.end());
  return out;
}

void MusicBuilder::event(std::uint32_t delta_ticks, std::initializer_list<int> data) {
  delta(delta_ticks);
  for (int byte : data) bytes_.push_back(static_cast<std::uint8_t>(byte & 0xFF));
}

// The masks wrap values that are out of range instead of refusing them: channel 16 becomes 0 and
// note 128 becomes 0. This keeps bit 7 clear in data bytes, so none can be taken for a status.
MusicBuilder& MusicBuilder::note_on(std::uint32_t d, int channel, int note, int velocity) {
  event(d, {0x90 | (channel & 0x0F), note & 0x7F, velocity & 0x7F});
  return *this;
}

MusicBuilder& MusicBuilder::note_off(std::uint32_t d, int channel, int note, int velocity) {
  event(d, {0x80 | (channel & 0x0F), note & 0x7F, velocity & 0x7F});
  return *this;
}

MusicBuilder& MusicBuilder::program(std::uint32_t d, int channel, int instrument) {
  event(d, {0xC0 | (channel & 0x0F), instrument & 0x7F});
  return *this;
}

MusicBuilder& MusicBuilder::controller(std::uint32_t d, int channel, int number, int value) {
  event(d, {0xB0 | (channel & 0x0F), number & 0x7F, value & 0x7F});
  return *this;
}

// Low 7 bits first, then the high 7: the centre, 8192, is sent as 00 40.
MusicBuilder& MusicBuilder::pitch_bend(std::uint32_t d, int channel, int value14) {
  event(d, {0xE0 | (channel & 0x0F), value14 & 0x7F, (value14 >> 7) & 0x7F});
  return *this;
}

MusicBuilder& MusicBuilder::marker(std::uint32_t d, int value) { return controller(d, 0, 0x66, value); }

MusicBuilder& MusicBuilder::rhythm(std::uint32_t d, bool on) { return controller(d, 0, 0x67, on ? 1 : 0); }

MusicBuilder& MusicBuilder::end(std::uint32_t d) {
  event(d, {0xFF, 0x2F, 0x00});
  return *this;
}

// An event has to follow, for instance through raw, or the next call's delta time would be read as
// that event.
MusicBuilder& MusicBuilder::delta(std::uint32_t ticks) {
  const std::vector<std::uint8_t> encoded = variable_length(ticks);
  bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
  return *this;
}

// The bytes go in unchecked and must bring their own delta times.
MusicBuilder& MusicBuilder::raw(const std::vector<std::uint8_t>& more) {
  bytes_.insert(bytes_.end(), more.begin(), more.end());
  return *this;
}

}  // namespace cmf
