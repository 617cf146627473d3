// Placeholder until the speech link lands: no driver is ever found.
#include "program/drivers/talk.h"

namespace {
TalkerState g_state;
}
TalkerState& talker_state() { return g_state; }
void reset_talker_state() { g_state = TalkerState{}; }
std::uint16_t talk_find_driver() { return 0; }
void talk_say_string(const std::string&) {}
std::uint16_t talk_say(machine::FarAddress) { return 0; }
