#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One pass over DIR.TXT: every song loaded, tested, shown, announced, played.
void run_song_sequence();
// Closes DIR.TXT when it is open (the end of the show, the stop keys).
void close_song_list();
void reset_song_sequence();

// The base name that a line of DIR.TXT names, or none.
std::optional<std::string> song_name_from_line(const std::string& line);
// The zero-terminated text of the song file at a byte offset, "_" as blanks.
std::string read_header_text(std::int32_t offset);
// Moves the song file one byte down when its instrument block is at an odd offset.
void realign_song_image();
