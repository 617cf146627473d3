#pragma once

#include <string>
#include <vector>

namespace app {

// The whole binary: options -> machine -> the show -> the process's exit status.
int run_tambrix(const std::vector<std::string>& args);

}  // namespace app
