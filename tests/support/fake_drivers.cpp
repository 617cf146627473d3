#include "support/fake_drivers.h"

namespace testing_support {

FakeFmDriver::FakeFmDriver(machine::Pc& pc, std::uint8_t vector, std::uint16_t segment, bool good_signature) : pc_(pc) {
  const std::string signature = good_signature ? std::string("FMDRV\0", 6) : std::string("FMDRV\1", 6);
  pc.memory().write_string({segment, 0x0103}, signature);
  const machine::FarAddress code{segment, 0x0200};
  pc.place_routine(code, [this](machine::Registers& r) {
    calls_.push_back(r.bx);
    switch (r.bx) {
      case 1: {
        const machine::FarAddress previous = status_;
        status_ = {r.dx, r.ax};
        r.dx = previous.segment;
        r.ax = previous.offset;
        break;
      }
      case 6:
        pc_.memory().atomic_byte(status_).store(1);
        song_end_ = pc_.timeline().now() + machine::milliseconds(song_ms_);
        break;
      case 7:
        pc_.memory().atomic_byte(status_).store(0);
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

std::vector<std::uint16_t> FakeFmDriver::calls_of(std::uint16_t fn) const {
  std::vector<std::uint16_t> out;
  for (auto c : calls_) {
    if (c == fn) out.push_back(c);
  }
  return out;
}

FakeTalker::FakeTalker(machine::Pc& pc, std::uint16_t segment) {
  const machine::FarAddress block{segment, 0x0000};
  const machine::FarAddress entry{segment, 0x0400};
  pc.memory().write16(block.plus(4), entry.offset);
  pc.memory().write16(block.plus(6), entry.segment);
  const machine::FarAddress multiplex{segment, 0x0500};
  const machine::FarAddress previous = pc.vector(0x2F);
  pc.place_routine(multiplex, [&pc, block, previous](machine::Registers& r) {
    if (r.ax == 0xFBFB) {
      r.ax = 0;
      r.es = block.segment;
      r.bx = block.offset;
      return;
    }
    if (pc.has_routine(previous)) pc.far_call(previous, r);
  });
  pc.set_vector(0x2F, multiplex);
  pc.place_routine(entry, [this, &pc, block](machine::Registers& r) {
    functions_.push_back(r.al());
    if (r.al() == 7) {
      const std::uint8_t n = pc.memory().read8(block.plus(0x20));
      std::string text;
      for (std::uint32_t i = 0; i < n; ++i) text.push_back(static_cast<char>(pc.memory().read8(block.plus(0x21 + i))));
      spoken_.push_back(text);
    }
  });
}

}  // namespace testing_support
