// Writes the machine's text-mode font as C++: the code page 437 layout of
// the BIOS, with each glyph taken from a console font by its Unicode name.
#include <cstdio>
#include <fstream>
#include <string>

#include "psf_font.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT.psf[.gz] OUT.cpp\n", argv[0]);
    return 2;
  }
  std::string error;
  const auto font = read_psf(argv[1], error);
  if (!font) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// Made at build time from " << argv[1] << "; do not edit.\n"
      << "#include \"machine/pc/vga.h\"\n\nnamespace machine {\n\n"
      << "namespace {\nconst std::uint8_t kTextModeFont[256 * 16] = {\n";
  for (int code = 0; code < 256; ++code) {
    const auto rows = font->glyph_8x16(cp437_to_unicode(static_cast<std::uint8_t>(code)));
    out << "   ";
    for (int r = 0; r < 16; ++r) {
      char buf[8];
      std::snprintf(buf, sizeof buf, " 0x%02x,", rows ? (*rows)[static_cast<std::size_t>(r)] : 0);
      out << buf;
    }
    out << "  // " << code << "\n";
  }
  out << "};\n}  // namespace\n\nconst std::uint8_t* text_mode_font() { return kTextModeFont; }\n\n}  // namespace "
         "machine\n";
  return out ? 0 : 1;
}
