// bench_fitted_picture IN OUT.png: the show maker's picture of IN before it
// is quantised (resized to fit 640x480 and centred on black, in full
// colour), as the reference that the bench compares the screen with;
// prints the picture's own width and height.
#include <cstdio>
#include <vips/vips8>

#include "convert/picture/picture_loader.h"
#include "convert/picture/show_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_fitted_picture IN OUT.png\n");
    return 2;
  }
  using namespace convert::picture;
  try {
    const RgbImage photo = load_fitted(argv[1], show_width, show_height, Fit::whole);
    std::printf("%d %d\n", photo.width, photo.height);
    const RgbImage fitted = centred_on_black(photo, show_width, show_height);
    vips::VImage::new_from_memory(const_cast<std::uint8_t*>(fitted.rgb.data()), fitted.rgb.size(), fitted.width,
                                  fitted.height, 3, VIPS_FORMAT_UCHAR)
        .pngsave(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
