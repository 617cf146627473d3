#pragma once

#include <string>

// The program's entry: the show from the machine checks to its end. It never
// returns; the program ends inside it.
[[noreturn]] void run_show();

// The three start-up checks, in their fixed order.
void check_machine();
// Clears the text screen, writes the message at its top-left corner and ends.
[[noreturn]] void stop_with_message(const std::string& message);
// The normal end after the song list.
[[noreturn]] void end_show();

// Puts every module's state back to its start, as a fresh load of the
// program has it.
void reset_program_state();
