#include <string>
#include <vector>

#include "app/lib/boot.h"

// tambrix with the video export linked in: what `tambrix --export` runs.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::run_tambrix(args, &host::make_export_host);
}
