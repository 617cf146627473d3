#pragma once

#include <cstdint>
#include <vector>

#include "convert/picture/contrast.h"
#include "convert/picture/quantiser.h"

namespace convert::picture {

// The show announces each song in the colour of its picture's pixel at
// (50, 100), on a box in the colour 15 entries below it (or entry 15 when
// the text colour is 15 or less).
inline constexpr int announcement_x = 50;
inline constexpr int announcement_y = 100;
// Where the arranged table puts the text's colour and its box's (16 - 15).
inline constexpr int announcement_text_entry = 16;
inline constexpr int announcement_box_entry = announcement_text_entry - 15;
// WCAG's ratio for normal text, and its enhanced one: a picture whose best
// colour for the box gives less than 7:1 has a black or white box when that
// reaches 7:1.
inline constexpr double announcement_contrast = 4.5;
inline constexpr double announcement_preferred_contrast = 7.0;

int announcement_box_index(int text_index);

// The contrast the show gives the announcement on this picture: its pixel
// at (50, 100) against its box, both as shown on the screen. The palette
// holds all 256 entries.
double announcement_contrast_of(const std::vector<std::uint8_t>& palette, std::uint8_t text_index);

// Orders the colour table (the pixels follow it, so the picture looks the
// same) so that the announcement reads: the colour under (50, 100) goes to
// entry 16 and the colour of the picture that contrasts with it most to
// entry 1, its box. Where no colour of the picture reaches 4.5:1, or none
// reaches 7:1 and black or white does, one entry is spent on black or white,
// whichever contrasts more: a free one, else the least used, whose few
// pixels take the nearest remaining colour. Afterwards the table has all 256
// entries.
void arrange_for_announcement(IndexedImage& image);

}  // namespace convert::picture
