#pragma once

#include <cstdint>

struct SongImage;

// 1,193,180 / ticks per second, rounded half to even (before the cut to 16 bits).
std::uint32_t clock_divisor_for(std::uint16_t ticks_per_second);

// Sets the FM driver up for the song in the buffer and plays it under key
// control; returns when the song has ended or been skipped.
void play_song(SongImage& image);
void watch_playback();
