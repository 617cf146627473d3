#pragma once

#include <functional>
#include <string>
#include <vector>

// A program's command line as one table: its options, operands, exit
// statuses, files and examples. The usage that --help prints, the manual
// page and the parsing are all read from it, so that none of them can tell
// a story of its own.
namespace cli {

struct Option {
  std::string name;        // "--scale"
  char short_name = 0;     // 'h' for -h; 0: none
  std::string value_name;  // "N"; empty: the option takes no value
  std::string help;        // one paragraph, wrapped where it is shown
  std::string default_is;  // shown after the help: "(default 4)", "(default: one a core)"
  // Takes the option's value (empty for one that takes none) into what it
  // sets; gives the fault, without the option's name, or nothing.
  std::function<std::string(const std::string& value)> take;
};

// How many words that are no option a program takes, and what it says when
// it is given another number of them.
struct Operands {
  std::size_t min = 0;
  std::size_t max = 0;
  std::string fault;
};

// A term and what it means: an exit status, a file, an example.
struct Entry {
  std::string term;
  std::string text;
};

// A paragraph under a heading of its own ("Keys").
struct Note {
  std::string heading;
  std::string text;
};

struct Command {
  std::string name;                      // "tambrix-make": its messages, its page
  std::string version_name;              // what --version names where it is not `name`
  std::string summary;                   // the page's NAME line: "make a show folder from ..."
  std::string synopsis;                  // after the name: "[options] SOURCE... SHOW"
  std::vector<std::string> description;  // paragraphs
  std::vector<Option> options;           // --help and --version come with every command
  Operands operands;
  std::vector<Note> notes;
  std::vector<Entry> exit_statuses, files, examples;
  std::vector<std::string> see_also;  // other programs' pages
};

// The exit status of a bad command line, in every program.
inline constexpr int kUsageStatus = 2;

}  // namespace cli
