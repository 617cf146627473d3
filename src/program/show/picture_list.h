#pragma once

#include <optional>
#include <string>

// The picture file name that a line of GIF.TXT gives, or none.
std::optional<std::string> picture_name_from_line(const std::string& line);

// Fills the picture list of the show from GIF.TXT; a file that cannot be
// opened or read ends the program with the runtime's message.
void load_picture_list();
