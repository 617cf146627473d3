#pragma once

#include <string>
#include <vector>

#include "format/gif87a/gif87a.h"

namespace demo {

struct DemoPicture {
  std::string file_name;  // 8.3, upper case
  gif87a::Picture picture;
};

gif87a::Picture plasma();      // 640x480, 8-bit palette, text colour 1
gif87a::Picture mandelbrot();  // 640x480, 8-bit palette, text colour 255
gif87a::Picture julia();       // 640x480, 8-bit palette, text colour 1
gif87a::Picture fire();        // 640x480, 8-bit palette, text colour 255
gif87a::Picture tunnel();      // 640x480, 8-bit palette, text colour 1
gif87a::Picture canyon();      // 640x480, palette all 0..63, text colour 255
gif87a::Picture starfield();   // 640x480, 16 colours, text colour 14
gif87a::Picture sunset();      // 320x200, 8-bit palette, text colour 250

// PLAY.IMG: a tambourine, 180x140, with colour 0 around it.
gif87a::Picture title_picture();

std::vector<DemoPicture> demo_pictures();

}  // namespace demo
