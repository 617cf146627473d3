#pragma once

// Songs for the show maker's tests.

#include <cstdint>
#include <string>
#include <vector>

namespace convert_testing {

// A loop of `bars` bars of 4/4 at 120 a minute (a bar is 2 s): sixteenth
// notes of a changing melody, the track named `title` where one is given.
// Some 90 bytes of CMF a bar, so that 800 bars are more than the show's
// 65,532 bytes hold.
std::vector<std::uint8_t> midi_loop(int bars, const std::string& title = "");

// A CMF song of one note, a second long, with these texts.
std::vector<std::uint8_t> one_note_cmf(const std::string& title, const std::string& composer = "");

}  // namespace convert_testing
