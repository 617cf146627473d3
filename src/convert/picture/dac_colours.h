#pragma once

#include <cstdint>
#include <initializer_list>

#include "convert/picture/picture_loader.h"
#include "convert/picture/quantiser.h"

namespace convert::picture {

// The show loads each colour-table component into the card's 6-bit DAC as
// the byte shifted right by 2, and the screen shows level n as n * 255 / 63.

// The DAC level (0..63) that shows nearest to an 8-bit component.
std::uint8_t nearest_dac_level(std::uint8_t component);

// The table byte that the DAC's truncation turns into `level`, spread over
// the byte (level * 4 + level / 16) so that it reads as that level in 8 bits.
std::uint8_t table_byte_for(std::uint8_t level);

// What the screen shows of a DAC level, as the show's hosts turn its 6 bits
// into 8.
int shown_of_dac_level(int level);

// Where the picture is smooth, its colours dithered to the DAC's levels,
// each component a table byte for its level: error diffusion
// (Floyd-Steinberg, serpentine) on each component against what the screen
// shows of each level, so that a smooth gradient between two levels shows
// as their mixture, neither banded nor darker. A table byte already stands
// for its level; detail is left for the quantiser's own dithering.
void dither_to_dac_levels(RgbImage& image);

// The show takes a table whose components are all 63 or less for a table of
// 6-bit values and shows it four times brighter. Where the table has no
// component above 63 (a very dark picture), one entry, never one of `keep`,
// is spent on white: an unused one, else the least used, whose few pixels
// take the nearest remaining colour. The table has all 256 entries.
void keep_table_read_as_eight_bit(IndexedImage& image, std::initializer_list<int> keep);

// Frees the least used entry of the table's first image.colours entries
// (never one of `keep`): its pixels take the nearest other colour. Returns
// the entry.
int free_least_used_entry(IndexedImage& image, std::initializer_list<int> keep);

}  // namespace convert::picture
