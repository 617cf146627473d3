// Placeholder until the FM driver link lands: no driver is ever found.
#include "program/drivers/fm_driver.h"

namespace {
FmDriverState g_state;
}
FmDriverState& fm_driver_state() { return g_state; }
void reset_fm_driver_state() { g_state = FmDriverState{}; }
std::uint16_t fm_find_driver() { return 0; }
std::uint16_t fm_reset() { return 0; }
std::uint16_t fm_set_clock_divisor(std::uint16_t) { return 0; }
std::uint16_t fm_set_instruments(machine::FarAddress, std::uint16_t) { return 0; }
std::uint16_t fm_play_music(machine::FarAddress) { return 0; }
std::uint16_t fm_stop_music() { return 0; }
std::uint16_t fm_pause_music() { return 0; }
std::uint16_t fm_resume_music() { return 0; }
std::uint16_t fm_poll_status() { return 0; }
void fm_reregister_status() {}
