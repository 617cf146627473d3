// Placeholder until the song sequence lands.
#include "program/music/song_sequence.h"

void run_song_sequence() {}
void close_song_list() {}
void reset_song_sequence() {}
std::optional<std::string> song_name_from_line(const std::string&) { return std::nullopt; }
std::string read_header_text(std::int32_t) { return {}; }
void realign_song_image() {}
