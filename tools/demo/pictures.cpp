/*
 * Draws the eight demo pictures afresh on a call and pairs them with their file names.
 */
#include "demo/pictures.h"

namespace demo {

std::vector<DemoPicture> demo_pictures() {
  return {{"PLASMA", plasma()}, {"MANDEL", mandelbrot()}, {"JULIA", julia()},     {"FIRE", fire()},
          {"TUNNEL", tunnel()}, {"CANYON", canyon()},     {"STARS", starfield()}, {"SUNSET", sunset()}};
}

}  // namespace demo
