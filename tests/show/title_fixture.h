#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/gif87a/gif87a.h"
#include "support/machine_fixture.h"

namespace title_testing {

// A machine ready for the title screen as the show reaches it: the adapter
// detected (which sets up the font buffer), with or without the real
// speech driver.
class TitleFixture : public ::testing::Test {
 protected:
  explicit TitleFixture(bool speech_driver = true) : m(spec(speech_driver)) {}
  void SetUp() override { m.svga().detect_adapter(); }

  static testing_support::MachineSpec spec(bool speech_driver) {
    testing_support::MachineSpec s;
    s.speech_driver = speech_driver;
    return s;
  }

  int pixel(int x, int y) { return m.svga().get_pixel(x, y); }
  std::vector<std::uint8_t> frame() { return m.pc().vga().frame; }
  void write_title_picture(const gif87a::Picture& p) { m.folder().write("PLAY.IMG", gif87a::encode(p)); }

  testing_support::MachineFixture m;
};

// A 40 x 30 title picture in colour 3 with colour-0 pixels: a run from the
// left edge, a run from the right edge, and one pixel enclosed by colour 3.
inline gif87a::Picture title_picture(int width = 40, int height = 30) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = 4;
  for (int i = 0; i < 16; ++i) {
    p.palette.push_back(static_cast<std::uint8_t>(i * 16));
    p.palette.push_back(static_cast<std::uint8_t>(255 - i * 16));
    p.palette.push_back(static_cast<std::uint8_t>(i * 8));
  }
  p.pixels.assign(static_cast<std::size_t>(width * height), 3);
  auto at = [&](int x, int y) -> std::uint8_t& { return p.pixels[static_cast<std::size_t>(y * width + x)]; };
  at(0, 5) = 0;
  at(1, 5) = 0;
  at(width - 1, 12) = 0;
  at(20, 15) = 0;
  return p;
}

}  // namespace title_testing
