#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fmdrv/music_bytes.h"
#include "fmdrv/sound_measures.h"
#include "format/register_log/opl_register_log.h"
#include "support/machine_fixture.h"

namespace fm_testing {

// A machine with the real FM driver, a 64 KiB block for songs and a status
// byte registered with the driver; the driver is called as INT n. Every
// register write the driver gives the chip is kept in its log.
class DriverRig {
 public:
  static constexpr std::uint16_t kInstrumentOffset = 0x0000;
  static constexpr std::uint16_t kMusicOffset = 0x0400;

  explicit DriverRig(std::string opl = "nuked", std::uint8_t vector = 0x80);

  machine::Pc& pc() { return fixture_.pc(); }
  const std::vector<register_log::OplWrite>& opl_writes() const { return log_.writes; }
  testing_support::MachineFixture& fixture() { return fixture_; }
  machine::Registers call(std::uint16_t function, std::uint16_t ax = 0, std::uint16_t cx = 0, std::uint16_t dx = 0);

  std::uint16_t song_segment() const { return song_segment_; }
  machine::FarAddress status_address() const { return status_; }
  std::uint8_t status() { return pc().memory().atomic_byte(status_).load(); }
  void write(machine::FarAddress at, const std::vector<std::uint8_t>& bytes);

  // Instruments at kInstrumentOffset, music at `music_offset`, the divisor
  // set, then play.
  void play(const MusicBytes& music, std::uint16_t divisor, const std::vector<InstrumentRecord>& instruments = {},
            std::uint16_t music_offset = kMusicOffset);
  // Lets machine time pass in `step`s until the status byte is 0; the
  // machine time that took, or -1 when `limit` passed first.
  machine::Ticks ticks_until_silent_status(machine::Ticks limit, machine::Ticks step = 100);
  // The mix of the next `duration` of machine time.
  std::vector<float> capture(machine::Ticks duration);

 private:
  register_log::OplLogMemory log_;  // outlives the driver
  testing_support::MachineFixture fixture_;
  std::uint8_t vector_;
  std::uint16_t song_segment_ = 0;
  machine::FarAddress status_{};
};

inline testing_support::MachineSpec driver_spec(const std::string& opl, std::uint8_t vector,
                                                register_log::OplRegisterLog* log = nullptr) {
  testing_support::MachineSpec spec;
  spec.opl_log = log;
  spec.settings.opl = opl;
  spec.settings.fm_driver_vector = vector;
  spec.fm_driver = true;
  return spec;
}
}  // namespace fm_testing
