// Placeholder until playback lands.
#include "program/music/playback.h"

std::uint32_t clock_divisor_for(std::uint16_t) { return 0; }
void play_song(SongImage&) {}
void watch_playback() {}
