#include "support/recording_fm_driver.h"

#include <algorithm>

namespace testing_support {

RecordingFmDriver::RecordingFmDriver(machine::Pc& pc, std::uint8_t vector, std::uint16_t segment, std::string signature)
    : pc_(pc) {
  pc.memory().write_string({segment, 0x0103}, signature);
  const machine::FarAddress code{segment, 0x0040};
  pc.place_routine(code, [this](machine::Registers& r) {
    calls_.push_back({r.bx, r.ax, r.cx, r.dx, r.di});
    switch (r.bx) {
      case 1:
        status_ = {r.dx, r.ax};
        r.dx = left_.segment;
        r.ax = left_.offset;
        break;
      case 6:
        pc_.memory().atomic_byte(status_).store(1);
        song_end_ = pc_.timeline().now() + machine::milliseconds(song_ms_);
        break;
      case 7:
        pc_.memory().atomic_byte(status_).store(0);
        song_end_ = -1;
        break;
      default:
        break;
    }
  });
  pc.timeline().on_advance([this](machine::Ticks now) {
    if (song_end_ >= 0 && now >= song_end_) {
      pc_.memory().atomic_byte(status_).store(0);
      song_end_ = -1;
    }
  });
  pc.set_vector(vector, code);
}

std::vector<std::uint16_t> RecordingFmDriver::functions() const {
  std::vector<std::uint16_t> out;
  for (const Call& c : calls_) out.push_back(c.bx);
  return out;
}

std::vector<std::uint16_t> RecordingFmDriver::functions_after_play() const {
  const auto all = functions();
  const auto play = std::find(all.begin(), all.end(), std::uint16_t{6});
  if (play == all.end()) return {};
  return {play + 1, all.end()};
}

}  // namespace testing_support
