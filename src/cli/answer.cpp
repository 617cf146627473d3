/*
 * Settles a command line that needs no run of the program: a fault, or a request for the usage,
 * the version or the manual page. answer writes the text and gives the exit status; no status
 * means that the caller goes on. Faults pass through usage_fault, which writes what fault_text
 * builds.
 */
#include "cli/answer.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "cli/manual_page.h"
#include "cli/usage_text.h"

namespace cli {

std::string fault_text(const Command& command, const std::string& fault, bool with_synopsis) {
  std::string text = command.name + ": " + fault + "\n";
  if (with_synopsis) text += synopsis_line(command) + "\n";
  return text + "Try '" + command.name + " --help'.\n";
}

int usage_fault(const Command& command, const std::string& fault, std::ostream& err, bool with_synopsis) {
  err << fault_text(command, fault, with_synopsis);
  return kUsageStatus;
}

std::string manual_date() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // A variable that is empty, has other characters after the number, overflows or is negative
    // leaves the present time in place. errno is cleared beforehand since strtoll sets it on
    // overflow but does not reset it.
    if (errno == 0 && end != epoch && *end == '\0' && seconds >= 0) when = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  // UTC, so the month does not hang on the machine's time zone: 0 gives "January 1970".
  gmtime_r(&when, &utc);
  // Named here rather than by strftime, whose month names follow the locale.
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  return std::string(months[utc.tm_mon]) + " " + std::to_string(utc.tm_year + 1900);
}

std::optional<int> answer(const Command& command, const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (!parsed.ok()) return usage_fault(command, parsed.fault, err, parsed.operands_fault);
  switch (parsed.ask) {
    case Parsed::Ask::help:
      out << usage_text(command);
      return 0;
    case Parsed::Ask::version:
      out << (command.version_name.empty() ? command.name : command.version_name) << " " TAMBRIX_VERSION "\n";
      return 0;
    case Parsed::Ask::manual_page:
      out << manual_page(command, TAMBRIX_VERSION, manual_date());
      return 0;
    case Parsed::Ask::run:
      break;
  }
  return std::nullopt;
}

}  // namespace cli
