#include "convert/picture/quantiser.h"

#include <libimagequant.h>
#include <omp.h>

#include <memory>
#include <optional>
#include <unordered_map>

#include "convert/picture/dac_colours.h"

namespace convert::picture {
namespace {

struct AttrDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct ImageDeleter {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultDeleter {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// libimagequant's speed 1..10 (4 is its default balance). On one thread it
// makes its dither map, which keeps error diffusion off edges and smooth
// skin, only at 5 or lower.
constexpr int quantiser_speed = 5;
// The DAC keeps the top 6 of each component's 8 bits: the table is chosen
// and the picture dithered among colours that the screen can show.
constexpr int dac_dropped_bits = 2;

std::uint32_t packed(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// A picture of few colours (a drawing, a chart) keeps them as the DAC shows
// them nearest: no table to guess and no dithering noise. Empty when there
// are more, or when two of them would show as one colour (a smooth 8-bit
// ramp has four shades to each of the DAC's levels, and only dithering
// shows what lies between them).
std::optional<IndexedImage> exact_colours(const RgbImage& image, int max_colours) {
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(count);
  std::uint32_t last = 0xFFFFFFFF;
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t c = packed(&image.rgb[i * 3]);
    if (c != last) {
      auto it = index.find(c);
      if (it == index.end()) {
        if (static_cast<int>(index.size()) == max_colours) return std::nullopt;
        it = index.emplace(c, static_cast<std::uint8_t>(index.size())).first;
        out.palette.insert(out.palette.end(), {image.rgb[i * 3], image.rgb[i * 3 + 1], image.rgb[i * 3 + 2]});
      }
      last = c;
      last_index = it->second;
    }
    out.pixels[i] = last_index;
  }
  out.colours = static_cast<int>(index.size());
  std::unordered_map<std::uint32_t, int> shown;
  for (std::uint8_t& c : out.palette) c = table_byte_for(nearest_dac_level(c));
  for (int i = 0; i < out.colours; ++i)
    if (!shown.emplace(packed(&out.palette[static_cast<std::size_t>(i) * 3]), i).second) return std::nullopt;
  return out;
}

}  // namespace

IndexedImage quantise(const RgbImage& original, int max_colours) {
  if (std::optional<IndexedImage> exact = exact_colours(original, max_colours)) return std::move(*exact);
  // libimagequant rounds its table to the DAC's levels but does not dither
  // what the rounding loses: the picture is dithered to the levels first,
  // and the table is made of colours the screen can show.
  RgbImage image = original;
  dither_to_dac_levels(image);
  if (std::optional<IndexedImage> exact = exact_colours(image, max_colours)) return std::move(*exact);
  // libimagequant parallelises with OpenMP; the maker already runs one
  // picture per core, and OpenMP's idle threads would spin on the others.
  omp_set_num_threads(1);
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> rgba(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    rgba[i * 4 + 0] = image.rgb[i * 3 + 0];
    rgba[i * 4 + 1] = image.rgb[i * 3 + 1];
    rgba[i * 4 + 2] = image.rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), max_colours) != LIQ_OK ||
      liq_set_speed(attr.get(), quantiser_speed) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), dac_dropped_bits) != LIQ_OK)
    throw PictureError("the colour quantiser cannot start");
  std::unique_ptr<liq_image, ImageDeleter> liq(
      liq_image_create_rgba(attr.get(), rgba.data(), image.width, image.height, 0.0));
  if (!liq) throw PictureError("the colour quantiser refuses the picture");
  liq_result* raw = nullptr;
  if (liq_image_quantize(liq.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr)
    throw PictureError("the colour quantiser failed");
  std::unique_ptr<liq_result, ResultDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);

  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(count);
  if (liq_write_remapped_image(result.get(), liq.get(), out.pixels.data(), out.pixels.size()) != LIQ_OK)
    throw PictureError("the colour quantiser failed to remap the picture");
  const liq_palette* palette = liq_get_palette(result.get());
  out.colours = static_cast<int>(palette->count);
  // Posterised entries already hold each level in its top 6 bits, spread
  // into the low 2; the DAC's truncation keeps exactly that level.
  for (unsigned i = 0; i < palette->count; ++i) {
    for (const unsigned char c : {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b})
      out.palette.push_back(table_byte_for(static_cast<std::uint8_t>(c >> dac_dropped_bits)));
  }
  return out;
}

}  // namespace convert::picture
