#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc/code_page_437.h"

// A PC Screen Font (PSF1 or PSF2, gzip-compressed or not) as the console
// fonts are shipped: glyph bitmaps and the Unicode table that names them.
struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // rows of each glyph
  std::map<char32_t, std::size_t> by_unicode;

  // The glyph for a code point as 16 rows of 8 pixels (bit 7 leftmost), or
  // nothing when the font has none.
  std::optional<std::vector<std::uint8_t>> glyph_8x16(char32_t code_point) const;
};

// Reads the font or explains in `error` why it cannot.
std::optional<PsfFont> read_psf(const std::string& path, std::string& error);

// The Unicode code point that code page 437 shows for each byte.
using machine::cp437_to_unicode;
