#pragma once

#include <string>

#include "cli/command.h"

namespace cli {

// The command's manual page in roff (man(7)): NAME, SYNOPSIS, DESCRIPTION,
// OPTIONS, the notes, EXIT STATUS, FILES, EXAMPLES and SEE ALSO, from the
// same table as its usage. `date` is the page's ("December 2026").
std::string manual_page(const Command& command, const std::string& version, const std::string& date);

// Text as roff shows it: backslashes and minus signs escaped, a line's
// leading dot or quote kept from being read as a request, option names in
// bold.
std::string roff_text(const std::string& text);

}  // namespace cli
