#include "psf_font.h"

#include <zlib.h>

#include <array>

namespace {

std::vector<std::uint8_t> read_all(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> data;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return data;
  }
  std::array<std::uint8_t, 8192> buf{};
  for (;;) {
    const int n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()));
    if (n <= 0) break;
    data.insert(data.end(), buf.begin(), buf.begin() + n);
  }
  gzclose(f);
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16)) |
         (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Decodes one UTF-8 sequence at d[i], moving i past it.
char32_t utf8_at(const std::vector<std::uint8_t>& d, std::size_t& i, std::size_t end) {
  const std::uint8_t b = d[i++];
  int more = 0;
  char32_t cp = b;
  if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    more = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    more = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07;
    more = 3;
  }
  while (more-- > 0 && i < end) cp = (cp << 6) | (d[i++] & 0x3F);
  return cp;
}

}  // namespace

std::optional<PsfFont> read_psf(const std::string& path, std::string& error) {
  const std::vector<std::uint8_t> d = read_all(path, error);
  if (!error.empty()) return std::nullopt;
  PsfFont font;
  std::size_t glyph_count = 0;
  std::size_t char_size = 0;
  std::size_t offset = 0;
  bool has_table = false;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyph_count = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x06) != 0;
    char_size = d[3];
    font.width = 8;
    font.height = static_cast<int>(char_size);
    offset = 4;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864ab572) {
    psf2 = true;
    offset = le32(d, 8);
    has_table = (le32(d, 12) & 1) != 0;
    glyph_count = le32(d, 16);
    char_size = le32(d, 20);
    font.height = static_cast<int>(le32(d, 24));
    font.width = static_cast<int>(le32(d, 28));
  } else {
    error = path + " is not a PSF font";
    return std::nullopt;
  }
  font.bytes_per_row = (font.width + 7) / 8;
  if (d.size() < offset + glyph_count * char_size) {
    error = path + " is cut short";
    return std::nullopt;
  }
  for (std::size_t g = 0; g < glyph_count; ++g) {
    const auto* p = d.data() + offset + g * char_size;
    font.glyphs.emplace_back(p, p + char_size);
  }
  std::size_t i = offset + glyph_count * char_size;
  if (has_table) {
    for (std::size_t g = 0; g < glyph_count && i < d.size(); ++g) {
      bool in_sequence = false;
      if (psf2) {
        while (i < d.size() && d[i] != 0xFF) {
          if (d[i] == 0xFE) {
            in_sequence = true;
            ++i;
            continue;
          }
          const char32_t cp = utf8_at(d, i, d.size());
          if (!in_sequence) font.by_unicode.emplace(cp, g);
        }
        ++i;
      } else {
        while (i + 1 < d.size()) {
          const char32_t cp = static_cast<char32_t>(d[i] | (d[i + 1] << 8));
          i += 2;
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE) {
            in_sequence = true;
            continue;
          }
          if (!in_sequence) font.by_unicode.emplace(cp, g);
        }
      }
    }
  } else {
    for (std::size_t g = 0; g < glyph_count; ++g) font.by_unicode.emplace(static_cast<char32_t>(g), g);
  }
  return font;
}

std::optional<std::vector<std::uint8_t>> PsfFont::glyph_8x16(char32_t code_point) const {
  const auto it = by_unicode.find(code_point);
  if (it == by_unicode.end()) return std::nullopt;
  const auto& g = glyphs[it->second];
  std::vector<std::uint8_t> rows(16, 0);
  for (int r = 0; r < 16 && r < height; ++r)
    rows[static_cast<std::size_t>(r)] = g[static_cast<std::size_t>(r * bytes_per_row)];
  return rows;
}
