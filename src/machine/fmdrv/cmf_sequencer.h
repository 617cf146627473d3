#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "machine/fmdrv/opl_voices.h"
#include "machine/pc/far_address.h"
#include "machine/pc/memory.h"

namespace machine::fmdrv {

// Plays a CMF music block from machine memory: a MIDI event stream with a
// variable-length delay in timer ticks before each event, running status,
// and CMF's own controllers. Whatever the bytes, it reads only machine
// memory, never past the end of the music's segment, and does a bounded
// amount of work per timer tick.
class CmfSequencer {
 public:
  // Events taken in one timer tick at most; the rest wait for the next tick.
  static constexpr int kEventsPerTick = 256;

  using StatusWriter = std::function<void(std::uint8_t)>;

  CmfSequencer(Memory& memory, OplVoices& voices, StatusWriter write_status);

  void set_instruments(FarAddress table, std::uint16_t count);
  void set_transposition(std::int16_t semitones) { transposition_ = semitones; }
  // The 16-byte table of the channels: a non-zero byte mutes that channel's
  // new notes.
  void set_channel_table(FarAddress table) { channel_table_ = table; }

  // Starts the music; the events without delay at its head are taken now.
  void start(FarAddress music);
  // Ends the music with every sound cut (the driver's stop).
  void stop();
  // One tick of the driver's timer.
  void tick();
  bool playing() const { return playing_; }
  // Forgets the song's settings: instruments, transpositions, rhythm.
  void reset();

 private:
  struct Channel {
    std::uint8_t program = 0;
    std::int32_t transpose = 0;  // 1/128 semitones
    std::int32_t bend = 0;       // -8192..8191
  };

  void run_due_events();
  // false when the music ends (its end event, its segment's end, or nonsense).
  bool next_event();
  bool read_byte(std::uint8_t& b);
  bool read_delay(std::uint32_t& ticks);
  bool skip(std::uint32_t bytes);
  void channel_message(std::uint8_t status, std::uint8_t first, std::uint8_t second);
  void controller(int channel, std::uint8_t number, std::uint8_t value);
  void note_on(int channel, std::uint8_t key);
  double pitch_offset(int channel) const;
  Instrument instrument_of(int channel) const;
  void end_music();

  Memory& memory_;
  OplVoices& voices_;
  StatusWriter write_status_;
  FarAddress instruments_{};
  std::uint16_t instrument_count_ = 0;
  FarAddress channel_table_{};
  std::int16_t transposition_ = 0;

  bool playing_ = false;
  std::uint16_t segment_ = 0;
  std::uint32_t offset_ = 0;  // may reach 10000h: the segment is used up
  std::uint8_t running_status_ = 0;
  std::uint32_t wait_ = 0;
  std::array<Channel, 16> channels_{};
};

}  // namespace machine::fmdrv
