#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/pc.h"

namespace testing_support {

// A stand-in FM driver for tests of the program's side: the signature at
// offset 0103h of its segment, its handler on `vector`; it records the
// function of every call and plays a "song" that lasts `song_ms` of machine
// time (its status byte goes to 0 when it is over).
class FakeFmDriver {
 public:
  FakeFmDriver(machine::Pc& pc, std::uint8_t vector, std::uint16_t segment = 0x9100, bool good_signature = true);
  const std::vector<std::uint16_t>& calls() const { return calls_; }
  std::vector<std::uint16_t> calls_of(std::uint16_t fn) const;
  machine::FarAddress status_address() const { return status_; }
  void set_song_ms(int ms) { song_ms_ = ms; }

 private:
  machine::Pc& pc_;
  std::vector<std::uint16_t> calls_;
  machine::FarAddress status_{};
  int song_ms_ = 0;
  machine::Ticks song_end_ = -1;
};

// A stand-in speech driver: answers INT 2Fh AX=FBFBh with its block, and
// records the text of every function-7 call.
class FakeTalker {
 public:
  explicit FakeTalker(machine::Pc& pc, std::uint16_t segment = 0x9200);
  const std::vector<std::string>& spoken() const { return spoken_; }
  const std::vector<std::uint8_t>& functions() const { return functions_; }

 private:
  std::vector<std::string> spoken_;
  std::vector<std::uint8_t> functions_;
};

}  // namespace testing_support
