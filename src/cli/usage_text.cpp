#include "cli/usage_text.h"

#include <algorithm>

namespace cli {

namespace {

constexpr std::size_t kWidth = 79;
// The widest column of terms; a longer term has its text on the next line.
constexpr std::size_t kMaxTermColumn = 36;

// `text` filled into lines of at most kWidth columns, the first starting at
// column `at` (already written), the rest indented by `indent`.
std::string wrapped(const std::string& text, std::size_t at, std::size_t indent) {
  std::string out;
  std::size_t column = at;
  bool line_has_word = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    i = end;
    if (line_has_word && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_has_word = false;
    }
    if (line_has_word) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_has_word = true;
  }
  return out;
}

// Terms and their texts in two columns, two blanks in.
std::string two_columns(const std::vector<Entry>& entries) {
  std::size_t column = 0;
  for (const Entry& e : entries) {
    if (2 + e.term.size() + 2 <= kMaxTermColumn) column = std::max(column, 2 + e.term.size() + 2);
  }
  if (column == 0) column = kMaxTermColumn;
  std::string out;
  for (const Entry& e : entries) {
    out += "  " + e.term;
    if (!e.text.empty()) {
      if (2 + e.term.size() + 2 > column) {
        out += "\n" + std::string(column, ' ');
      } else {
        out += std::string(column - 2 - e.term.size(), ' ');
      }
      out += wrapped(e.text, column, column);
    }
    out += "\n";
  }
  return out;
}

}  // namespace

const std::vector<Option>& common_options() {
  static const std::vector<Option> common = [] {
    Option help, version;
    help.name = "--help";
    help.short_name = 'h';
    help.help = "show this help and exit";
    version.name = "--version";
    version.help = "show the version and exit";
    return std::vector<Option>{help, version};
  }();
  return common;
}

std::string synopsis_line(const Command& command) { return "usage: " + command.name + " " + command.synopsis; }

std::string option_term(const Option& option) {
  std::string term;
  if (option.short_name != 0) term = std::string("-") + option.short_name + ", ";
  term += option.name;
  if (!option.value_name.empty()) term += " " + option.value_name;
  return term;
}

std::string option_help(const Option& option) {
  if (option.default_is.empty()) return option.help;
  const bool value = option.default_is[0] >= '0' && option.default_is[0] <= '9';
  return option.help + (value ? " (default " : " (default: ") + option.default_is + ")";
}

std::string usage_text(const Command& command) {
  std::string out = synopsis_line(command) + "\n";
  for (const std::string& paragraph : command.description) out += wrapped(paragraph, 0, 0) + "\n";
  std::vector<Entry> options;
  for (const Option& o : command.options) options.push_back({option_term(o), option_help(o)});
  for (const Option& o : common_options()) options.push_back({option_term(o), option_help(o)});
  out += "\n" + two_columns(options);
  for (const Note& note : command.notes) out += "\n" + wrapped(note.heading + ": " + note.text, 0, 0) + "\n";
  const std::pair<const char*, const std::vector<Entry>*> lists[] = {
      {"Exit status", &command.exit_statuses}, {"Files", &command.files}, {"Examples", &command.examples}};
  for (const auto& [heading, entries] : lists) {
    if (!entries->empty()) out += "\n" + std::string(heading) + ":\n" + two_columns(*entries);
  }
  return out;
}

}  // namespace cli
