#pragma once

#include <array>
#include <filesystem>

#include "convert/picture/contrast.h"
#include "convert/picture/picture_loader.h"
#include "format/gif87a/gif87a.h"

namespace convert::picture {

inline constexpr int show_width = 640;
inline constexpr int show_height = 480;
// The title screen draws its picture at (10, 10), its first text lines from
// x 200 and its fourth line at y 170, and fills from (250, 50): a picture of
// at most 190 x 160 leaves them all free.
inline constexpr int title_width = 190;
inline constexpr int title_height = 160;
// The title lines are drawn in table entries 1 to 7 on 7, the frame in 15:
// the title picture keeps 0 to 15 for the standard colours.
inline constexpr int title_reserved_colours = 16;

// What the show presents best: GIF87a, one image, not interlaced, a global
// table of 256 colours, 640 x 480, with a table ordered so that the song's
// announcement reads. Throws PictureError.
gif87a::Picture make_show_picture(const std::filesystem::path& file, Fit fit);

// A plain picture for a show that has songs but no picture: a dark blue
// sky, so that the show's announcements stand on something.
gif87a::Picture make_backdrop_picture();

// The title picture PLAY.IMG: the picture fitted whole into 190 x 160,
// entries 0 to 15 the sixteen standard colours, its own in 16 to 255.
gif87a::Picture make_title_picture(const std::filesystem::path& file);

// The standard sixteen colours of the VGA's 256-colour mode at start, as
// 8-bit values that divide by 4 into its 6-bit ones.
const std::array<Rgb, title_reserved_colours>& standard_colours();

}  // namespace convert::picture
