/*
 * Steps through a CMF event stream in machine memory and turns its events into calls on the OPL
 * voices. start() reads the first delay, each tick() counts it down, and run_due_events() then
 * alternates between one event and the delay after it until a delay is not zero. Any read that
 * fails, like the end event, comes back as false and leads to end_music(). There is no lock here:
 * FmDriver holds its mutex around its calls.
 */
#include "machine/fmdrv/cmf_sequencer.h"

#include "format/cmf/cmf_events.h"

namespace machine::fmdrv {

using namespace ::cmf::events;

CmfSequencer::CmfSequencer(Memory& memory, OplVoices& voices, StatusWriter write_status)
    : memory_(memory), voices_(voices), write_status_(std::move(write_status)) {}

void CmfSequencer::set_instruments(FarAddress table, std::uint16_t count) {
  instruments_ = table;
  instrument_count_ = count;
}

// The channel table's address stays, and the voices are not touched: the caller resets those
// itself.
void CmfSequencer::reset() {
  playing_ = false;
  instruments_ = {};
  instrument_count_ = 0;
  transposition_ = 0;
  channels_ = {};
  running_status_ = 0;
}

void CmfSequencer::start(FarAddress music) {
  voices_.keys_off();
  voices_.forget_held_notes();
  // Programs, bends and channel transpositions start afresh; the instrument table and the overall
  // transposition stay, as they are set before the start.
  channels_ = {};
  voices_.set_rhythm(false);
  segment_ = music.segment;
  offset_ = music.offset;
  running_status_ = 0;
  playing_ = true;
  if (!read_delay(wait_)) {
    end_music();
    return;
  }
  run_due_events();
}

// Unlike end_music(), this leaves the status byte to the caller.
void CmfSequencer::stop() {
  playing_ = false;
  voices_.silence();
}

void CmfSequencer::tick() {
  if (!playing_) return;
  if (wait_ > 0) --wait_;
  run_due_events();
}

void CmfSequencer::run_due_events() {
  // With 300 events due at once, 256 run now; wait_ is still 0 at the next tick, which takes the
  // other 44.
  for (int budget = kEventsPerTick; playing_ && wait_ == 0 && budget > 0; --budget) {
    if (!next_event() || !read_delay(wait_)) {
      end_music();
      return;
    }
  }
}

bool CmfSequencer::read_byte(std::uint8_t& b) {
  // The offset is wider than 16 bits so that it can stand at 0x10000; cast down there, it would
  // wrap to the segment's start.
  if (offset_ > 0xFFFF) return false;
  b = memory_.read8({segment_, static_cast<std::uint16_t>(offset_)});
  ++offset_;
  return true;
}

// A MIDI variable-length number: at most four bytes of seven bits each.
bool CmfSequencer::read_delay(std::uint32_t& ticks) {
  ticks = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = 0;
    if (!read_byte(b)) return false;
    // Bytes 0x81 0x48 give (1 << 7) | 0x48 = 200 ticks. A fourth byte with its top bit still set
    // makes the number invalid.
    ticks = (ticks << 7) | (b & 0x7Fu);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

bool CmfSequencer::skip(std::uint32_t bytes) {
  // A length has at most 28 bits, so the sum cannot overflow. Landing exactly on 0x10000 passes
  // here, and the next read fails.
  offset_ += bytes;
  return offset_ <= 0x10000;
}

bool CmfSequencer::next_event() {
  std::uint8_t b = 0;
  if (!read_byte(b)) return false;
  std::uint8_t status = b;
  std::uint8_t data[2] = {0, 0};
  int have = 0;
  if (b < 0x80) {
    if (running_status_ == 0) return false;  // data with no status before it
    status = running_status_;
    // Under running status the byte just read is already the first data byte.
    data[have++] = b;
  } else if (b == 0xFF) {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!read_byte(type) || !read_delay(length)) return false;
    if (type == kEndOfTrack) return false;
    return skip(length);
  } else if (b == 0xF0 || b == 0xF7) {
    std::uint32_t length = 0;
    return read_delay(length) && skip(length);
  } else if (b < 0xF0) {
    // Only channel messages set the running status; meta and system exclusive events leave it as
    // it was.
    running_status_ = b;
  }
  for (; have < data_bytes(status); ++have) {
    if (!read_byte(data[have]) || data[have] >= 0x80) return false;
  }
  if (status < 0xF0) channel_message(status, data[0], data[1]);
  return true;
}

void CmfSequencer::channel_message(std::uint8_t status, std::uint8_t first, std::uint8_t second) {
  const int channel = status & 0x0F;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  switch (status >> 4) {
    case 0x8:
      voices_.note_off(channel, first);
      break;
    case 0x9:
      // A note-on with velocity 0 is a note-off. Other velocities are not passed on.
      if (second == 0) {
        voices_.note_off(channel, first);
      } else {
        note_on(channel, first);
      }
      break;
    case 0xB:
      controller(channel, first, second);
      break;
    case 0xC:
      // A program outside the table is ignored, and the channel keeps the one it had.
      if (first < instrument_count_) c.program = first;
      break;
    case 0xE:
      // Two 7-bit halves, low one first, centred on 0x2000: bytes 0x00 0x40 mean no bend.
      c.bend = ((second << 7) | first) - 0x2000;
      voices_.retune(channel, pitch_offset(channel));
      break;
    default:
      break;  // key and channel pressure: no use on this chip
  }
}

void CmfSequencer::controller(int channel, std::uint8_t number, std::uint8_t value) {
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  switch (number) {
    case kMarker:
      // A marker of 0 would read as the end of the music to anyone polling.
      if (value != 0) write_status_(value);
      break;
    case kRhythmMode:
      voices_.set_rhythm(value != 0);
      break;
    case kTransposeUp:
      c.transpose = value;
      voices_.retune(channel, pitch_offset(channel));
      break;
    case kTransposeDown:
      c.transpose = -static_cast<std::int32_t>(value);
      voices_.retune(channel, pitch_offset(channel));
      break;
    case kAllSoundOff:
    case kAllNotesOff:
      voices_.channel_off(channel);
      break;
    default:
      break;
  }
}

void CmfSequencer::note_on(int channel, std::uint8_t key) {
  // Only new notes are held back; note-offs do not come through here, so a note already sounding
  // can still end.
  if (channel_table_ != FarAddress{}) {
    const FarAddress mute = channel_table_.plus(static_cast<std::uint32_t>(channel));
    if (memory_.atomic_byte(mute).load(std::memory_order_relaxed) != 0) return;
  }
  // The plain key goes along with the shifted pitch because a note-off names only the key.
  voices_.note_on(channel, key, key + pitch_offset(channel), instrument_of(channel));
}

double CmfSequencer::pitch_offset(int channel) const {
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  // In semitones, with a full bend worth two: transpose 64 and bend 4096 give 0.5 + 1.0 = 1.5. A
  // new overall transposition reaches sounding notes only when their channel is next retuned.
  return transposition_ + c.transpose / 128.0 + c.bend * (2.0 / 8192.0);
}

Instrument CmfSequencer::instrument_of(int channel) const {
  if (instrument_count_ == 0) return Instrument::fallback();
  std::array<std::uint8_t, 16> record{};
  const FarAddress at =
      instruments_.plus(channels_[static_cast<std::size_t>(channel)].program * kInstrumentRecordBytes);
  // The record is read afresh for each note, so a change to the table in memory is heard from the
  // next note on.
  for (std::uint32_t i = 0; i < record.size(); ++i) record[i] = memory_.read8(at.plus(i));
  return Instrument::from_record(record);
}

void CmfSequencer::end_music() {
  playing_ = false;
  voices_.keys_off();
  write_status_(0);
}

}  // namespace machine::fmdrv
