#pragma once

#include <string>
#include <string_view>

namespace files {

// A file's name as a terminal may be given it: its control characters
// written out as ls writes them (\n, \t, \r, the rest as octal \033), so
// that a name can neither split a line nor send the terminal a command.
// Everything else, UTF-8 included, stays as it is.
std::string shown_name(std::string_view name);

}  // namespace files
