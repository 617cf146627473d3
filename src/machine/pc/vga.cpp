#include "machine/pc/vga.h"

#include <algorithm>

namespace machine {

void Vga::reset_text_screen() {
  text_chars.fill(' ');
  text_attrs.fill(0x07);
  cursor_row = 0;
  cursor_col = 0;
}

void Vga::set_default_dac() {
  // The 16 colours of the text mode, then a grey ramp: enough for a host to
  // show the text screen and for a graphics mode before its palette is set.
  static constexpr std::uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      dac[static_cast<std::size_t>(i * 3 + c)] =
          i < 16 ? kEga[i][c] : static_cast<std::uint8_t>(std::min(63, (i - 16) * 63 / 239));
    }
  }
}

}  // namespace machine
