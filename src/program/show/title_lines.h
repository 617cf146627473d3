#pragma once

#include <array>
#include <cstdint>
#include <string>

// One text line of the title screen: top-left pixel and foreground colour;
// every line is drawn on background colour 7.
struct TitleLine {
  std::int16_t x;
  std::int16_t y;
  std::int16_t colour;
  const char* text;  // bytes for the screen font, blanks counted
};

// The nine lines, in the order they are drawn.
const std::array<TitleLine, 9>& title_lines();

// The greeting as the speech driver is given it.
const std::string& greeting_text();
