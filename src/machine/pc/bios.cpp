#include "machine/pc/bios.h"

#include <algorithm>

#include "machine/pc/pc.h"

namespace machine::bios {

void set_mode(Pc& pc, std::uint16_t mode, bool clear) {
  Vga& v = pc.vga();
  {
    std::lock_guard lock(v.mutex);
    const bool text = mode <= 0x03 || mode == 0x07;
    if (!text && mode != Vga::kMode640x480x256) return;
    v.mode = mode;
    v.graphics = !text;
    v.refresh_on = true;
    v.cursor_row = 0;
    v.cursor_col = 0;
    v.cursor_visible = true;
    v.set_default_dac();
    if (clear) {
      std::fill(v.frame.begin(), v.frame.end(), std::uint8_t{0});
      v.reset_text_screen();
    }
  }
  v.changed();
  pc.trace().event("mode", {Trace::number("mode", mode)});
}

void video(Pc& pc, Registers& r) {
  Vga& v = pc.vga();
  if (r.ax >> 8 == 0x4F) {  // VESA BIOS extension
    switch (r.al()) {
      case 0x02:
        if ((r.bx & 0x1FF) != Vga::kMode640x480x256) {
          r.ax = 0x014F;
          return;
        }
        set_mode(pc, Vga::kMode640x480x256, (r.bx & 0x8000) == 0);
        r.ax = 0x004F;
        return;
      case 0x03:
        r.bx = v.mode;
        r.ax = 0x004F;
        return;
      default:
        r.ax = 0x014F;
        return;
    }
  }
  switch (r.ah()) {
    case 0x00:
      set_mode(pc, r.al() & 0x7F, (r.al() & 0x80) == 0);
      break;
    case 0x01:
      pc.console().set_cursor_visible((r.ch() & 0x20) == 0);
      break;
    case 0x02:
      pc.console().locate(r.dh(), r.dl());
      break;
    case 0x03:
      r.dx = static_cast<std::uint16_t>((v.cursor_row << 8) | v.cursor_col);
      r.cx = v.cursor_visible ? 0x0607 : 0x2000;
      break;
    case 0x06:
      if (r.al() == 0) pc.console().clear();
      break;
    case 0x0E:
      pc.console().set_graphics_colour(r.bl());
      pc.console().write(std::string(1, static_cast<char>(r.al())));
      break;
    case 0x0F:
      r.set_al(static_cast<std::uint8_t>(v.mode & 0xFF));
      r.set_ah(Vga::kTextColumns);
      r.set_bh(0);
      break;
    case 0x12:
      if (r.bl() == 0x36 && r.al() <= 1) {
        {
          std::lock_guard lock(v.mutex);
          v.refresh_on = r.al() == 0;
        }
        v.changed();
        pc.trace().event("screen", {Trace::flag("on", r.al() == 0)});
        r.set_al(0x12);
      }
      break;
    default:
      break;
  }
}

void keyboard(Pc& pc, Registers& r) {
  Keyboard& k = pc.keyboard();
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      for (;;) {
        if (auto key = k.take()) {
          pc.trace().event("key", {Trace::text("key", Keyboard::name_of(*key))});
          r.ax = *key;
          return;
        }
        k.found_empty();
        pc.let_time_pass(milliseconds(1));
      }
    }
    case 0x01:
    case 0x11: {
      if (auto key = k.peek()) {
        r.ax = *key;
        r.set_zero(false);
        return;
      }
      r.set_zero(true);
      k.found_empty();
      // Looking and finding nothing takes a moment of machine time.
      pc.let_time_pass(milliseconds(1));
      return;
    }
    default:
      break;
  }
}

}  // namespace machine::bios
