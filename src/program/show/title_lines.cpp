#include "program/show/title_lines.h"

namespace {

// Lines 2, 3 and 9 are Greek in the screen font: "/", "@", "%" and ">" are
// letters there.
const std::array<TitleLine, 9> kLines = {{
    {200, 25, 4, "TAMBRIX SVGA(c) 2026"},
    {200, 90, 5, "Na /ndn@ns to ko>>ati - Xtu/n@e (Spacebar)."},
    {200, 110, 5, "%ta>atn@e tnv >ou@ikn kai, Xtu/n@e ESC."},
    {50, 170, 6, "GIF PICTURES   GIF87A, Non-Interlaced, Global Color Map"},
    {80, 250, 2, "        TAMBRIX SVGA vs 3.5 (c) 2026"},
    {80, 270, 2, "        Made by the TAMBRIX workshop"},
    {80, 290, 2, "             7 Lantern Row, Quillmoor Vale"},
    {80, 310, 2, "        Free of charge: copy it and pass it on"},
    {80, 350, 1, "        --------------- Xtu/n@e (Spacebar) ---------------"},
}};

}  // namespace

const std::array<TitleLine, 9>& title_lines() { return kLines; }

const std::string& greeting_text() {
  static const std::string text = "Tambrix;; apto;; toan;; Orlen Varrowby;;;";
  return text;
}
