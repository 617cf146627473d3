#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/pc/vga.h"

namespace machine::svga {

// The 640x480 screen of the library's one mode: every drawing operation is
// clipped to it.
inline bool on_screen(int x, int y) { return x >= 0 && y >= 0 && x < Vga::kWidth && y < Vga::kHeight; }

inline std::size_t pixel_index(int x, int y) { return static_cast<std::size_t>(y * Vga::kWidth + x); }

inline std::uint8_t colour_byte(int colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

}  // namespace machine::svga
