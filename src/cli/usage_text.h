#pragma once

#include <string>

#include "cli/command.h"

namespace cli {

// What --help prints: the synopsis, the description, the options with their
// help and defaults, the notes, the exit statuses, the files and the
// examples, wrapped to 79 columns.
std::string usage_text(const Command& command);

// "usage: NAME SYNOPSIS".
std::string synopsis_line(const Command& command);

// An option's term as the usage and the page show it: "-h, --help",
// "--scale N".
std::string option_term(const Option& option);

// An option's help with its default after it.
std::string option_help(const Option& option);

// The options a table shows beyond its own: --help and --version.
const std::vector<Option>& common_options();

}  // namespace cli
