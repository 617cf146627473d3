#include "machine/pc/console.h"

#include <cstdio>

#include "machine/pc/pc.h"

namespace machine {

void Console::write_line(std::string_view text) {
  pc_.trace().event("print", {Trace::text("text", text)});
  write(text);
  write("\r\n");
}

void Console::echo(std::string_view bytes) {
  if (!echo_) return;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void Console::write(std::string_view bytes) {
  {
    Vga& v = pc_.vga();
    std::lock_guard lock(v.mutex);
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      switch (b) {
        case '\r':
          v.cursor_col = 0;
          break;
        case '\n':
          new_line();
          break;
        case 0x08:
          if (v.cursor_col > 0) --v.cursor_col;
          break;
        case 0x07:
          break;
        default:
          put_char(b);
          break;
      }
    }
  }
  pc_.vga().changed();
  // The terminal gets the line ends of its own system, and a blank for
  // code 0, which a DOS screen showed as one.
  std::string out;
  for (const char c : bytes) {
    if (c != '\r') out.push_back(c == '\0' ? ' ' : c);
  }
  echo(out);
}

void Console::put_char(std::uint8_t c) {
  Vga& v = pc_.vga();
  if (v.graphics) {
    const std::uint8_t* glyph = text_mode_font() + 16 * c;
    const int x0 = v.cursor_col * 8;
    const int y0 = v.cursor_row * 16;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool on = (glyph[y] & (0x80 >> x)) != 0;
        v.frame[static_cast<std::size_t>((y0 + y) * Vga::kWidth + x0 + x)] = on ? graphics_colour_ : 0;
      }
    }
  } else {
    const auto cell = static_cast<std::size_t>(v.cursor_row * Vga::kTextColumns + v.cursor_col);
    v.text_chars[cell] = c;
    v.text_attrs[cell] = 0x07;
  }
  if (++v.cursor_col >= Vga::kTextColumns) {
    v.cursor_col = 0;
    new_line();
  }
}

void Console::new_line() {
  Vga& v = pc_.vga();
  if (v.cursor_row + 1 >= v.text_rows()) {
    scroll_up();
  } else {
    ++v.cursor_row;
  }
}

void Console::scroll_up() {
  Vga& v = pc_.vga();
  if (v.graphics) {
    const std::size_t row_bytes = static_cast<std::size_t>(Vga::kWidth) * 16;
    std::copy(v.frame.begin() + static_cast<std::ptrdiff_t>(row_bytes), v.frame.end(), v.frame.begin());
    std::fill(v.frame.end() - static_cast<std::ptrdiff_t>(row_bytes), v.frame.end(), 0);
    return;
  }
  std::copy(v.text_chars.begin() + Vga::kTextColumns, v.text_chars.end(), v.text_chars.begin());
  std::copy(v.text_attrs.begin() + Vga::kTextColumns, v.text_attrs.end(), v.text_attrs.begin());
  std::fill(v.text_chars.end() - Vga::kTextColumns, v.text_chars.end(), ' ');
  std::fill(v.text_attrs.end() - Vga::kTextColumns, v.text_attrs.end(), 0x07);
}

void Console::clear() {
  {
    Vga& v = pc_.vga();
    std::lock_guard lock(v.mutex);
    if (v.graphics) {
      std::fill(v.frame.begin(), v.frame.end(), 0);
    } else {
      v.text_chars.fill(' ');
      v.text_attrs.fill(0x07);
    }
    v.cursor_row = 0;
    v.cursor_col = 0;
  }
  pc_.vga().changed();
}

void Console::locate(int row, int col) {
  Vga& v = pc_.vga();
  {
    std::lock_guard lock(v.mutex);
    v.cursor_row = std::clamp(row, 0, v.text_rows() - 1);
    v.cursor_col = std::clamp(col, 0, Vga::kTextColumns - 1);
  }
  v.changed();
}

void Console::set_cursor_visible(bool on) {
  pc_.vga().cursor_visible = on;
  pc_.vga().changed();
}

}  // namespace machine
