#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

class Pc;

// The BIOS's teletype output on the current screen: the 80x25 text screen,
// or, in a graphics mode, glyphs of the text font drawn at the text cursor
// (80 columns by 30 rows at 640x480). Every line also goes to the process's
// standard output, so that a person at a terminal sees it.
class Console {
 public:
  explicit Console(Pc& pc) : pc_(pc) {}

  // Teletype output of bytes: CR, LF, BS and BEL act, every other byte is drawn.
  void write(std::string_view bytes);
  // One console line: the text, then CR LF. Traced as a `print` event.
  void write_line(std::string_view text);
  void clear();
  // Text cursor placing, rows and columns from 0.
  void locate(int row, int col);
  void set_cursor_visible(bool on);
  void set_echo(bool on) { echo_ = on; }
  bool echo() const { return echo_; }
  // The colour with which text is drawn in a graphics mode.
  void set_graphics_colour(std::uint8_t colour) { graphics_colour_ = colour; }

 private:
  void put_char(std::uint8_t c);
  void new_line();
  void scroll_up();
  void echo(std::string_view bytes);

  Pc& pc_;
  bool echo_ = true;
  std::uint8_t graphics_colour_ = 15;
};

}  // namespace machine
