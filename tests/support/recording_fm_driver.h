#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/pc.h"

namespace testing_support {

// A stand-in FM driver that keeps every call's registers. Its "song" lasts
// song_ms of machine time from function 6; function 7 ends it. Function 1
// hands back `left` in DX:AX.
class RecordingFmDriver {
 public:
  struct Call {
    std::uint16_t bx, ax, cx, dx, di;
  };

  RecordingFmDriver(machine::Pc& pc, std::uint8_t vector, std::uint16_t segment,
                    std::string signature = std::string("FMDRV\0", 6));

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::uint16_t> functions() const;
  // The functions called after the first play.
  std::vector<std::uint16_t> functions_after_play() const;
  void set_song_ms(int ms) { song_ms_ = ms; }
  void set_left(machine::FarAddress left) { left_ = left; }
  machine::FarAddress status_address() const { return status_; }

 private:
  machine::Pc& pc_;
  std::vector<Call> calls_;
  machine::FarAddress status_{};
  machine::FarAddress left_{0x1111, 0x2222};
  int song_ms_ = 1000;
  machine::Ticks song_end_ = -1;
};

}  // namespace testing_support
