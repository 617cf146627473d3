/*
 * Turns a screen into a video frame in two steps: compose scales it onto an RGB canvas, then
 * convert has libswscale change the pixel format. A screen already of the video's size skips the
 * canvas, which then keeps what compose last drew. Without a scaler, convert returns false.
 */
#include "host/export/picture_converter.h"

#include <algorithm>
#include <vector>

#include "host/letterbox.h"

namespace host {

PictureConverter::PictureConverter(int width, int height, AVPixelFormat format)
    : width_(width), height_(height), format_(format) {
  canvas_.width = width;
  canvas_.height = height;
  canvas_.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  // Input and output have the same size, so this changes only the format; the scaling is done in
  // compose.
  scaler_.reset(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format, SWS_BILINEAR | SWS_ACCURATE_RND,
                               nullptr, nullptr, nullptr));
  if (scaler_) {
    // BT.601 colours in the studio range, which the encoders are told of.
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // Full range in (1), studio range out (0), brightness unchanged, contrast and saturation at
    // 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler_.get(), bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
  }
}

void PictureConverter::compose(const RgbImage& screen) {
  const Rect r = letterbox(width_, height_, screen.width, screen.height);
  // An earlier screen of another shape may have left pixels where the border is now.
  std::fill(canvas_.rgb.begin(), canvas_.rgb.end(), std::uint8_t{0});
  if (r.w <= 0 || r.h <= 0) return;
  // Which source column each output column shows.
  std::vector<int> column(static_cast<std::size_t>(r.w));
  // From 320 columns to 640, x = 5 gives 1600 / 640 = 2. As x stays below r.w, the result stays
  // below screen.width.
  for (int x = 0; x < r.w; ++x) column[static_cast<std::size_t>(x)] = x * screen.width / r.w;
  const auto stride = static_cast<std::size_t>(width_) * 3;
  const auto source_stride = static_cast<std::size_t>(screen.width) * 3;
  for (int y = 0; y < r.h; ++y) {
    const std::uint8_t* src = screen.rgb.data() + static_cast<std::size_t>(y * screen.height / r.h) * source_stride;
    std::uint8_t* dst =
        canvas_.rgb.data() + static_cast<std::size_t>(r.y + y) * stride + static_cast<std::size_t>(r.x) * 3;
    for (int x = 0; x < r.w; ++x) {
      const std::uint8_t* p = src + static_cast<std::size_t>(column[static_cast<std::size_t>(x)]) * 3;
      dst[0] = p[0];
      dst[1] = p[1];
      dst[2] = p[2];
      dst += 3;
    }
  }
}

bool PictureConverter::convert(const RgbImage& screen, AVFrame& frame) {
  // The scaler works to its own size and format whatever the frame's, so a mismatch is refused
  // first.
  if (!scaler_ || frame.width != width_ || frame.height != height_ || frame.format != format_) return false;
  // A screen that fills the picture as it is needs no canvas.
  const bool whole = screen.width == width_ && screen.height == height_;
  if (!whole) compose(screen);
  const std::uint8_t* planes[1] = {whole ? screen.rgb.data() : canvas_.rgb.data()};
  const int strides[1] = {width_ * 3};
  return sws_scale(scaler_.get(), planes, strides, 0, height_, frame.data, frame.linesize) == height_;
}

}  // namespace host
