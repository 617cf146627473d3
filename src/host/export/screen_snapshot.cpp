/*
 * Copies the VGA's state under its lock and compares such copies by what they show, not by their
 * raw contents. snapshot_of reuses the previous snapshot's frame when the pixels are equal, which
 * makes the later comparison and the byte count cheap. Palette entries that a graphics frame does
 * not use are ignored.
 */
#include "host/export/screen_snapshot.h"

#include <algorithm>
#include <mutex>

namespace host {

ScreenParts ScreenSnapshot::parts() const {
  ScreenParts p;
  p.graphics = graphics;
  p.refresh_on = refresh_on;
  if (frame) p.frame = frame->indices;
  p.text_chars = text_chars;
  p.text_attrs = text_attrs;
  p.dac = dac;
  return p;
}

namespace {

constexpr std::size_t kTextColours = 16;

// The colours the text screen uses: foreground and background of each cell.
std::bitset<256> text_colours(const ScreenSnapshot& s) {
  std::bitset<256> used;
  for (const std::uint8_t attr : s.text_attrs) {
    used.set(attr & 0x0F);
    // The top bit means blinking in VGA text mode, not colour: 0x9E uses 14 in front and 1 behind.
    used.set((attr >> 4) & 0x07);
  }
  return used;
}

bool same_colour(const ScreenSnapshot& a, const ScreenSnapshot& b, std::size_t i) {
  return a.dac[i * 3] == b.dac[i * 3] && a.dac[i * 3 + 1] == b.dac[i * 3 + 1] && a.dac[i * 3 + 2] == b.dac[i * 3 + 2];
}

}  // namespace

bool ScreenSnapshot::is_black() const {
  if (!refresh_on) return true;
  // Graphics without a frame uses no colours and so counts as black.
  const std::bitset<256> used = graphics ? (frame ? frame->used : std::bitset<256>{}) : text_colours(*this);
  for (std::size_t i = 0; i < 256; ++i) {
    if (used.test(i) && (dac[i * 3] | dac[i * 3 + 1] | dac[i * 3 + 2]) != 0) return false;
  }
  return true;
}

bool ScreenSnapshot::shows_the_same_as(const ScreenSnapshot& other) const {
  const bool black = is_black();
  // Black looks the same in either mode. If just one side is black, they differ.
  if (black || other.is_black()) return black == other.is_black();
  if (graphics != other.graphics) return false;
  if (!graphics) {
    if (text_chars != other.text_chars || text_attrs != other.text_attrs) return false;
    for (std::size_t i = 0; i < kTextColours; ++i) {
      if (!same_colour(*this, other, i)) return false;
    }
    return true;
  }
  // A shared frame settles this without reading pixels. Frames exist past this point, since
  // graphics without one was black above.
  if (frame != other.frame && !(frame && other.frame && frame->indices == other.frame->indices)) return false;
  for (std::size_t i = 0; i < 256; ++i) {
    if (frame->used.test(i) && !same_colour(*this, other, i)) return false;
  }
  return true;
}

std::size_t ScreenSnapshot::bytes_beyond(const ScreenSnapshot* before) const {
  const bool shared = before != nullptr && before->frame == frame;
  return sizeof(ScreenSnapshot) + (frame && !shared ? frame->indices.size() : 0);
}

ScreenSnapshot snapshot_of(const machine::Vga& vga, const ScreenSnapshot* before) {
  ScreenSnapshot s;
  // Held to the end, so that mode, pixels and palette belong to one moment.
  std::lock_guard lock(vga.mutex);
  s.graphics = vga.graphics;
  s.refresh_on = vga.refresh_on;
  if (vga.graphics) {
    // A palette fade leaves the indices as they are, so its snapshots share one frame and differ
    // in dac.
    if (before != nullptr && before->frame && before->frame->indices == vga.frame) {
      s.frame = before->frame;
    } else {
      auto frame = std::make_shared<ScreenSnapshot::Frame>();
      frame->indices = vga.frame;
      for (const std::uint8_t i : vga.frame) frame->used.set(i);
      s.frame = std::move(frame);
    }
  }
  s.text_chars = vga.text_chars;
  s.text_attrs = vga.text_attrs;
  s.dac = vga.dac;
  return s;
}

}  // namespace host
