/*
 * Runs the show with no export host maker, so `--export` is handed to tambrix-export.
 */
#include <string>
#include <vector>

#include "app/lib/boot.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::run_tambrix(args);
}
