#pragma once

#include <cstdint>

#include "machine/pc/far_address.h"

// The program's link to the resident FM music driver.
struct FmDriverState {
  std::uint8_t interrupt_number = 0x80;
  machine::FarAddress kept_status_address{};  // DX:AX after the last function-1 call
  machine::FarAddress status_byte{};          // the music status byte in the program's data, once placed
};

FmDriverState& fm_driver_state();
void reset_fm_driver_state();

// 16-bit: the vector number (80h..BFh) of the driver, or 0.
std::uint16_t fm_find_driver();
std::uint16_t fm_reset();
std::uint16_t fm_set_clock_divisor(std::uint16_t divisor);
std::uint16_t fm_set_instruments(machine::FarAddress table, std::uint16_t count);
std::uint16_t fm_play_music(machine::FarAddress music);
std::uint16_t fm_stop_music();
std::uint16_t fm_pause_music();
std::uint16_t fm_resume_music();
// 0 when the music is over; otherwise the status byte's value (it becomes FFh).
std::uint16_t fm_poll_status();
void fm_reregister_status();
