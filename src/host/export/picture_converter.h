#pragma once

#include "host/export/av_handles.h"
#include "host/screen/screen_image.h"

namespace host {

// Turns the screen the machine shows into one of the video's pictures: the
// screen scaled by nearest neighbour into the video's size with its aspect
// kept and black around it (the 640x400 text screen sits in the middle of a
// 640x480 picture, as in the window), then in the encoder's pixel format
// with the BT.601 colours that the stream says it carries.
class PictureConverter {
 public:
  PictureConverter(int width, int height, AVPixelFormat format);

  // Fills `frame`, which must be writable and of the video's size and format.
  bool convert(const RgbImage& screen, AVFrame& frame);

  // The screen as the video shows it, before the pixel format's conversion.
  const RgbImage& canvas() const { return canvas_; }
  // Places `screen` on the canvas.
  void compose(const RgbImage& screen);

 private:
  int width_, height_;
  AVPixelFormat format_;
  RgbImage canvas_;
  av::Scaler scaler_;
};

}  // namespace host
