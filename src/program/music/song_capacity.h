#pragma once

#include <cstddef>

// The most bytes of a song file the show takes: its song buffer of 32,766
// 16-bit words. The show refuses a longer file ("File too long."); the
// tools that make songs for it keep within it.
inline constexpr std::size_t kSongCapacity = 65'532;
