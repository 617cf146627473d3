#include "convert/picture/announcement_colours.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <utility>

#include "convert/picture/dac_colours.h"

namespace convert::picture {
namespace {

constexpr int table_size = 256;
constexpr int text_entry = announcement_text_entry;
constexpr int box_entry = announcement_box_entry;

Rgb entry(const std::vector<std::uint8_t>& palette, int i) {
  const auto at = static_cast<std::size_t>(i) * 3;
  return {palette[at], palette[at + 1], palette[at + 2]};
}

void set_entry(std::vector<std::uint8_t>& palette, int i, Rgb c) {
  const auto at = static_cast<std::size_t>(i) * 3;
  palette[at] = c.r;
  palette[at + 1] = c.g;
  palette[at + 2] = c.b;
}

// The entry of the picture (other than `text`) that contrasts most with it.
std::pair<int, double> best_partner(const IndexedImage& image, int text) {
  const Rgb shown = shown_colour(entry(image.palette, text));
  std::pair<int, double> best{-1, 0.0};
  for (int i = 0; i < image.colours; ++i) {
    if (i == text) continue;
    const double ratio = contrast_ratio(shown, shown_colour(entry(image.palette, i)));
    if (ratio > best.second) best = {i, ratio};
  }
  return best;
}

Rgb black_or_white_for(Rgb text) {
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  const Rgb shown = shown_colour(text);
  return contrast_ratio(shown, shown_colour(black)) >= contrast_ratio(shown, shown_colour(white)) ? black : white;
}

// Moves entries so that old entry `text` lands at text_entry and old entry
// `box` at box_entry; every pixel keeps its colour.
void reorder(IndexedImage& image, int text, int box) {
  std::array<int, table_size> old_at{};  // new position -> old entry
  std::iota(old_at.begin(), old_at.end(), 0);
  const auto move_to = [&](int old_entry, int position) {
    const auto from = std::find(old_at.begin(), old_at.end(), old_entry);
    std::iter_swap(from, old_at.begin() + position);
  };
  move_to(text, text_entry);
  move_to(box, box_entry);
  std::array<std::uint8_t, table_size> new_of{};
  std::vector<std::uint8_t> palette(table_size * 3);
  for (int position = 0; position < table_size; ++position) {
    const int old_entry = old_at[static_cast<std::size_t>(position)];
    new_of[static_cast<std::size_t>(old_entry)] = static_cast<std::uint8_t>(position);
    set_entry(palette, position, entry(image.palette, old_entry));
  }
  for (std::uint8_t& p : image.pixels) p = new_of[p];
  image.palette = std::move(palette);
}

}  // namespace

int announcement_box_index(int text_index) { return text_index > 15 ? text_index - 15 : 15; }

double announcement_contrast_of(const std::vector<std::uint8_t>& palette, std::uint8_t text_index) {
  return contrast_ratio(shown_colour(entry(palette, text_index)),
                        shown_colour(entry(palette, announcement_box_index(text_index))));
}

void arrange_for_announcement(IndexedImage& image) {
  image.palette.resize(table_size * 3, 0);
  const std::size_t at = static_cast<std::size_t>(announcement_y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(announcement_x);
  if (image.width <= announcement_x || image.height <= announcement_y || image.colours < 1) {
    image.colours = table_size;
    return;
  }
  const int text = image.pixels[at];
  auto [box, ratio] = best_partner(image, text);
  const Rgb plain = black_or_white_for(entry(image.palette, text));
  const double plain_ratio = contrast_ratio(shown_colour(entry(image.palette, text)), shown_colour(plain));
  if (box < 0 || ratio < announcement_contrast ||
      (ratio < announcement_preferred_contrast && plain_ratio >= announcement_preferred_contrast)) {
    box = image.colours < table_size ? image.colours++ : free_least_used_entry(image, {text});
    set_entry(image.palette, box, plain);
  }
  reorder(image, text, box);
  image.colours = table_size;
}

}  // namespace convert::picture
