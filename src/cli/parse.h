#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// What a command line asks for.
struct Parsed {
  enum class Ask { run, help, version, manual_page };
  Ask ask = Ask::run;
  std::vector<std::string> operands;
  // A bad command line: the one line that says why, without the program's
  // name; empty when it is good.
  std::string fault;
  // The fault is in the operands, which the synopsis shows.
  bool operands_fault = false;
  bool ok() const { return fault.empty(); }
};

// Reads `args` (the words after the program's name) against the table,
// setting what each option sets, in the order given. --help (-h) and
// --version answer at once; "--" ends the options; --NAME=VALUE is
// --NAME VALUE. --manual-page, which no usage lists, asks for the page
// the build installs.
Parsed parse(const Command& command, const std::vector<std::string>& args);

}  // namespace cli
