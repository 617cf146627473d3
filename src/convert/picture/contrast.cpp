#include "convert/picture/contrast.h"

#include <algorithm>
#include <cmath>

#include "convert/picture/dac_colours.h"

namespace convert::picture {
namespace {

std::uint8_t shown_component(std::uint8_t v) { return static_cast<std::uint8_t>(shown_of_dac_level(v / 4)); }

double linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb shown_colour(Rgb entry) { return {shown_component(entry.r), shown_component(entry.g), shown_component(entry.b)}; }

double relative_luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast_ratio(Rgb a, Rgb b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace convert::picture
