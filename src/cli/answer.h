#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/parse.h"

namespace cli {

// What every program does with its command line before its own work: prints
// its usage, its version or its manual page, or says what is wrong with the
// line. Gives the exit status then, or nothing where the program goes on.
std::optional<int> answer(const Command& command, const Parsed& parsed, std::ostream& out, std::ostream& err);

// A bad command line as the program says it: "NAME: FAULT", the synopsis
// where the fault is in the operands, and where to read more.
std::string fault_text(const Command& command, const std::string& fault, bool with_synopsis = false);

// The same written to `err`; gives the exit status of a bad command line.
int usage_fault(const Command& command, const std::string& fault, std::ostream& err, bool with_synopsis = false);

// The manual page's date: SOURCE_DATE_EPOCH's month where the build sets it,
// else this one ("December 2026").
std::string manual_date();

}  // namespace cli
