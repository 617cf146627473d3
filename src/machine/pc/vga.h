#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "machine/pc/clock.h"

namespace machine {

// The video card's state: mode, frame buffer, text screen, colour table
// (DAC, 6-bit components), refresh on/off. The BIOS and the graphics library
// change it; the hosts show it.
struct Vga {
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr std::uint16_t kTextMode = 0x03;
  static constexpr std::uint16_t kMode640x480x256 = 0x101;  // VESA mode number

  std::uint16_t mode = kTextMode;
  bool graphics = false;
  bool refresh_on = true;

  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  // Text screen: character and attribute of each cell.
  std::array<std::uint8_t, kTextColumns * kTextRows> text_chars{};
  std::array<std::uint8_t, kTextColumns * kTextRows> text_attrs{};
  int cursor_row = 0;  // from 0
  int cursor_col = 0;
  bool cursor_visible = true;

  std::array<std::uint8_t, 256 * 3> dac{};

  // Bumped whenever anything visible may have changed; hosts compare it.
  std::atomic<std::uint64_t> version{0};
  // Guards the frame, text screen and DAC against a host reading them on
  // another thread.
  mutable std::mutex mutex;

  void changed() { version.fetch_add(1, std::memory_order_acq_rel); }

  // Rows of text the BIOS keeps in the current mode (30 at 640x480).
  int text_rows() const { return graphics ? kHeight / 16 : kTextRows; }
  // Vertical retraces per second in the current mode: the dot clock over
  // the pixels of a whole frame, blanking included. 640x480 runs at
  // 25.175 MHz / (800 x 525) = 59.94 Hz, the text mode at
  // 28.322 MHz / (900 x 449) = 70.09 Hz.
  double refresh_hz() const;
  // The length of a frame, rounded to the clock's ticks (for pacing steps;
  // retraces themselves keep the exact rate).
  Ticks frame_period() const;
  // The first retrace after `now`: the n-th frame starts at exactly n frame
  // lengths, so that retraces never drift from the card's rate.
  Ticks next_retrace_after(Ticks now) const;

  void reset_text_screen();
  void set_default_dac();
  // The card as it comes on: text mode, a blank frame buffer and text
  // screen, the default colour table.
  void power_on();
};

// The card's 8x16 text-mode font (code page 437 layout), made at build time
// from the system's console font: 256 glyphs of 16 rows, bit 7 leftmost.
const std::uint8_t* text_mode_font();

}  // namespace machine
