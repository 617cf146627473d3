/*
 * Writes a command's table as a man page in roff. manual_page puts the sections together in order,
 * and the helpers turn each piece of text into escaped roff with its font marks. A text must go
 * through roff_char once only, since a second pass would escape the backslashes of the marks
 * already added.
 */
#include "cli/manual_page.h"

#include <cctype>

#include "cli/usage_text.h"

namespace cli {

namespace {

bool option_letter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; }

// One character as roff writes it.
std::string roff_char(char c) {
  // \e prints a backslash, where a bare one would start an escape. A bare hyphen may be shown as a
  // typographic one, which spoils an option copied from the page.
  if (c == '\\') return "\\e";
  if (c == '-') return "\\-";
  return std::string(1, c);
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) out += roff_char(c);
  return out;
}

std::string bold(const std::string& text) { return "\\fB" + escaped(text) + "\\fR"; }
std::string italic(const std::string& text) { return "\\fI" + escaped(text) + "\\fR"; }

// "[--chip-log LOG] SONG.CMF...": options in bold, the rest of the words
// in italics, the brackets and the dots as they are.
std::string synopsis_words(const std::string& synopsis) {
  std::string out;
  std::size_t i = 0;
  while (i < synopsis.size()) {
    const std::size_t end = std::min(synopsis.find(' ', i), synopsis.size());
    std::string word = synopsis.substr(i, end - i);
    std::string before, after;
    while (!word.empty() && (word.front() == '[' || word.front() == '(')) {
      before += word.front();
      word.erase(0, 1);
    }
    // Closing marks are taken from the end inwards, each put in front of those already taken, so
    // "[SOURCE...]" keeps its "...]" in order after an italic SOURCE.
    while (!word.empty() && (word.back() == ']' || word.back() == ')' || word.ends_with("..."))) {
      const std::size_t n = word.ends_with("...") ? 3 : 1;
      after.insert(0, word.substr(word.size() - n));
      word.erase(word.size() - n);
    }
    if (!out.empty()) out += ' ';
    // A word of marks alone, such as "...", is empty by now and has no first character to look at.
    out += before + (word.empty() ? "" : word[0] == '-' ? bold(word) : italic(word)) + after;
    i = end + 1;
  }
  return out;
}

std::string section(const std::string& title) {
  // A macro splits its arguments at blanks, so EXIT STATUS needs quotes and NAME does not.
  return ".SH " + (title.find(' ') == std::string::npos ? title : "\"" + title + "\"") + "\n";
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string line(const std::string& text) { return roff_text(text) + "\n"; }

std::string tagged(const std::string& tag, const std::string& text) {
  // No body line for an empty text: roff would show the blank line as a gap.
  return ".TP\n" + tag + "\n" + (text.empty() ? "" : line(text));
}

std::string option_tag(const Option& o) {
  std::string tag;
  if (o.short_name != 0) tag = bold(std::string("-") + o.short_name) + ", ";
  tag += bold(o.name);
  if (!o.value_name.empty()) tag += " " + italic(o.value_name);
  return tag;
}

}  // namespace

std::string roff_text(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // An option's name where a word begins: "--keys", "(--scale".
    const bool word_start = i == 0 || !option_letter(text[i - 1]);
    // A letter must follow the dashes, so a lone "--" is only escaped. In "(--scale 4)" the
    // bracket lets a word begin, and the bold stops at the blank.
    if (word_start && text.compare(i, 2, "--") == 0 && i + 2 < text.size() &&
        std::isalpha(static_cast<unsigned char>(text[i + 2]))) {
      std::size_t end = i + 2;
      while (end < text.size() && option_letter(text[end])) ++end;
      out += bold(text.substr(i, end - i));
      i = end;
      continue;
    }
    out += roff_char(text[i]);
    ++i;
  }
  // \& takes no room on the page. Text that opens with an option name begins with \fB and does not
  // need it.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string manual_page(const Command& command, const std::string& version, const std::string& date) {
  const std::string title = command.version_name.empty() ? command.name : command.version_name;
  std::string page = ".\\\" Written from " + command.name + "'s own table of options, as its --help is.\n";
  page += ".TH " + upper(command.name) + " 1 \"" + date + "\" \"" + escaped(title + " " + version) +
          "\" \"User Commands\"\n";
  page += section("NAME") + escaped(command.name) + " \\- " + roff_text(command.summary) + "\n";
  page += section("SYNOPSIS") + bold(command.name) + " " + synopsis_words(command.synopsis) + "\n";
  page += section("DESCRIPTION");
  for (std::size_t i = 0; i < command.description.size(); ++i) {
    if (i > 0) page += ".PP\n";
    page += line(command.description[i]);
  }
  page += section("OPTIONS");
  for (const Option& o : command.options) page += tagged(option_tag(o), option_help(o));
  for (const Option& o : common_options()) page += tagged(option_tag(o), option_help(o));
  for (const Note& note : command.notes) page += section(upper(note.heading)) + line(note.text);
  if (!command.exit_statuses.empty()) {
    page += section("EXIT STATUS");
    for (const Entry& e : command.exit_statuses) page += tagged(bold(e.term), e.text);
  }
  if (!command.files.empty()) {
    page += section("FILES");
    for (const Entry& e : command.files) page += tagged(italic(e.term), e.text);
  }
  if (!command.examples.empty()) {
    page += section("EXAMPLES");
    for (const Entry& e : command.examples) {
      // An example without a text stands as a paragraph of its own, not as a tag with nothing
      // under it.
      page += e.text.empty() ? ".PP\n" + bold(e.term) + "\n" : tagged(bold(e.term), e.text);
    }
  }
  if (!command.see_also.empty()) {
    page += section("SEE ALSO");
    // \% keeps a name from being hyphenated. The commas go between pages, so two give "a(1)," and
    // "b(1)" on lines of their own.
    for (std::size_t i = 0; i < command.see_also.size(); ++i)
      page += "\\%" + bold(command.see_also[i]) + "(1)" + (i + 1 < command.see_also.size() ? ",\n" : "\n");
  }
  return page;
}

}  // namespace cli
