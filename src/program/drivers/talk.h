#pragma once

#include <cstdint>
#include <string>

#include "machine/pc/far_address.h"

// The program's link to the resident speech driver.
struct TalkerState {
  machine::FarAddress entry{};   // segment 0: no driver
  machine::FarAddress buffer{};  // the block's offset + 20h, in the entry's segment
};

TalkerState& talker_state();
void reset_talker_state();

// 1 when a driver is there (found now or earlier), 0 when not.
std::uint16_t talk_find_driver();
// Speaks a counted string (at most 255 characters; a zero byte ends it).
void talk_say_string(const std::string& text);
// Speaks the zero-terminated text at `text`; the driver's AX.
std::uint16_t talk_say(machine::FarAddress text);
