#pragma once

#include <array>
#include <cstdint>

// The program's 8x16 glyph table: width, height, then 256 slots of 16 rows.
extern const std::array<std::uint8_t, 4098> ScreenFont;

// Copies ScreenFont into the graphics library's current-font buffer.
void install_screen_font();
