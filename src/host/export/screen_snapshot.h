#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/screen/screen_image.h"
#include "machine/host_face.h"

namespace host {

// What the monitor shows at one moment, copied from the card so that the
// picture can be drawn later on another thread. A fade changes only the
// colour table, so the frame buffer (300 KiB) is shared with the snapshot
// before whenever it did not change: a fade's pictures cost some 5 KiB each.
struct ScreenSnapshot {
  // A frame buffer and the colours it uses.
  struct Frame {
    std::vector<std::uint8_t> indices;
    std::bitset<256> used;
  };

  bool graphics = false;
  bool refresh_on = true;
  std::shared_ptr<const Frame> frame;
  std::array<std::uint8_t, machine::Vga::kTextColumns * machine::Vga::kTextRows> text_chars{};
  std::array<std::uint8_t, machine::Vga::kTextColumns * machine::Vga::kTextRows> text_attrs{};
  std::array<std::uint8_t, 256 * 3> dac{};

  ScreenParts parts() const;
  // Whether the two show the same picture, pixel for pixel: a change of a
  // colour that nothing on the screen uses changes nothing, and every black
  // screen is the same.
  bool shows_the_same_as(const ScreenSnapshot& other) const;
  bool is_black() const;
  // The memory it holds beyond what it shares with `before`.
  std::size_t bytes_beyond(const ScreenSnapshot* before) const;
};

// A snapshot of the card (under its lock), sharing the frame buffer of
// `before` when the card's is the same.
ScreenSnapshot snapshot_of(const machine::Vga& vga, const ScreenSnapshot* before);

}  // namespace host
