#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/parse.h"
#include "convert/show/make_show.h"

namespace convert::show::make_command {

// tambrix-make's table of options: its usage, its manual page, its parsing.
cli::Command command();

// The command line as it was read: what it asks for (or its fault) and the
// show it asks to make.
struct CommandLine {
  cli::Parsed parsed;
  convert::show::MakeOptions options;
};
CommandLine read(const std::vector<std::string>& args);

}  // namespace convert::show::make_command
