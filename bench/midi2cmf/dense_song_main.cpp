// tambrix-dense-midi MINUTES OUT.mid: the dense game music of the tests
// (some 30 notes a second), as long as asked, for the converter's figures.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "support/dense_song.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atof(argv[1]) <= 0) {
    std::cerr << "usage: tambrix-dense-midi MINUTES OUT.mid\n";
    return 2;
  }
  constexpr double kBarSeconds = 1.6;
  const auto bars = static_cast<int>(std::ceil(std::atof(argv[1]) * 60 / kBarSeconds));
  const auto midi = testing_support::dense_song(bars);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
