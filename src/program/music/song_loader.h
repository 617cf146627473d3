#pragma once

#include <cstdint>
#include <string>

// Reads the named song file whole into memory from segment:offset, in
// chunks. 1 when every byte was read, 0 when it could not be opened or read
// (a message has been printed then). The name comes back with the character
// of code 0 that the open appended; segment and offset come back advanced.
std::uint16_t load_song_file(std::string& name, std::uint16_t& segment, std::uint16_t& offset);
