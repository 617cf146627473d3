// Writes the show's screen font as C++: Latin letters, digits and signs at
// their ASCII codes, the Greek letters that the show's texts spell with the
// signs / @ % > < \ =, code page 437 symbols at codes 1 to 31 and 127, and
// blanks at 0, 32 and from 128 on. Each glyph is taken by its Unicode name
// from the first console font that has it.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "psf_font.h"

namespace {

// The code page 437 house for 127 is rare in console fonts; a shade block,
// as some terminals show DEL, stands in for it.
constexpr char32_t kDeleteStandIn = 0x2592;

char32_t unicode_for(int code) {
  switch (code) {
    case '/':
      return 0x03C0;  // pi
    case '@':
      return 0x03C3;  // small sigma
    case '%':
      return 0x03A3;  // capital sigma
    case '>':         // mu, both of them
    case '<':
      return 0x03BC;
    case '\\':
      return 0x03BE;  // xi
    case '=':
      return 0x03B8;  // theta
    default:
      return cp437_to_unicode(static_cast<std::uint8_t>(code));
  }
}

bool blank_code(int code) { return code == 0 || code == 32 || code >= 128; }

bool empty(const std::vector<std::uint8_t>& rows) {
  for (const auto r : rows) {
    if (r) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.cpp FONT.psf[.gz]...\n", argv[0]);
    return 2;
  }
  std::vector<PsfFont> fonts;
  for (int i = 2; i < argc; ++i) {
    std::string error;
    auto font = read_psf(argv[i], error);
    if (!font) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    fonts.push_back(std::move(*font));
  }
  std::ofstream out(argv[1]);
  out << "// Made at build time from console fonts; do not edit.\n"
      << "#include \"program/picture/screen_font.h\"\n\n"
      << "const std::array<std::uint8_t, 4098> ScreenFont{\n    8, 16,\n";
  bool missing = false;
  for (int code = 0; code < 256; ++code) {
    std::vector<std::uint8_t> rows(16, 0);
    if (!blank_code(code)) {
      std::optional<std::vector<std::uint8_t>> found;
      for (const auto& font : fonts) {
        if (font.height > 16 || font.width > 8) continue;
        found = font.glyph_8x16(unicode_for(code));
        if (found && !empty(*found)) break;
        found.reset();
      }
      for (const auto& font : fonts) {
        if (found || code != 127 || font.height > 16 || font.width > 8) break;
        found = font.glyph_8x16(kDeleteStandIn);
      }
      // Where no font has the code page 437 symbol of a control code, the
      // first font's own glyph of that slot stands in.
      if (!found && code < 32 && fonts[0].glyphs.size() > 31) {
        const auto& own = fonts[0].glyphs[static_cast<std::size_t>(code)];
        std::vector<std::uint8_t> slot(16, 0);
        for (int r = 0; r < 16 && r < fonts[0].height; ++r) {
          slot[static_cast<std::size_t>(r)] = own[static_cast<std::size_t>(r * fonts[0].bytes_per_row)];
        }
        if (!empty(slot)) found = slot;
      }
      if (!found) {
        std::fprintf(stderr, "no glyph for code %d (U+%04X)\n", code, static_cast<unsigned>(unicode_for(code)));
        missing = true;
        continue;
      }
      rows = *found;
    }
    out << "   ";
    for (const auto r : rows) {
      char buf[8];
      std::snprintf(buf, sizeof buf, " 0x%02x,", r);
      out << buf;
    }
    out << "  // " << code << "\n";
  }
  out << "};\n";
  if (missing) return 1;
  return out ? 0 : 1;
}
