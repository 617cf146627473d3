#include "cli/parse.h"

namespace cli {

namespace {

const Option* find_option(const Command& command, const std::string& word) {
  for (const Option& o : command.options) {
    if (word == o.name || (o.short_name != 0 && word.size() == 2 && word[0] == '-' && word[1] == o.short_name))
      return &o;
  }
  return nullptr;
}

Parsed failed(std::string fault, bool operands = false) {
  Parsed p;
  p.fault = std::move(fault);
  p.operands_fault = operands;
  return p;
}

}  // namespace

Parsed parse(const Command& command, const std::vector<std::string>& args) {
  Parsed parsed;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" is a name, as a shell's tools take it.
    if (options_end || word.size() < 2 || word[0] != '-') {
      parsed.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      parsed.ask = Parsed::Ask::help;
      return parsed;
    }
    if (word == "--version" || word == "--manual-page") {
      parsed.ask = word == "--version" ? Parsed::Ask::version : Parsed::Ask::manual_page;
      return parsed;
    }
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const Option* option = find_option(command, name);
    if (option == nullptr) return failed("unknown option " + name);
    std::string value;
    if (option->value_name.empty()) {
      if (equals != std::string::npos) return failed(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return failed(name + " needs a value");
    }
    if (std::string fault = option->take(value); !fault.empty()) return failed(name + ": " + fault);
  }
  const std::size_t n = parsed.operands.size();
  if (n < command.operands.min || n > command.operands.max) return failed(command.operands.fault, true);
  return parsed;
}

}  // namespace cli
