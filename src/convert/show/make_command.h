#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/show/make_show.h"

namespace convert::show::make_command {

// The options of a command line, or the message for a bad one.
struct Parsed {
  std::optional<convert::show::MakeOptions> options;
  bool help = false, version = false;
  std::string error;
};

Parsed parse(const std::vector<std::string>& args);

extern const char* const usage;

}  // namespace convert::show::make_command
