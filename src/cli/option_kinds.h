#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

// The kinds of option a table holds, each checking its value the one way
// every program does, with the one message for a value out of its range.
namespace cli {

// An option without a value that does `act` (sets a flag, chooses a mode).
Option flag(std::string name, std::string help, std::function<void()> act);
Option flag(std::string name, std::string help, bool& target);

// Any word, the empty one too unless `may_be_empty` is false.
Option text(std::string name, std::string value_name, std::string help, std::function<void(const std::string&)> set,
            bool may_be_empty = true);
Option text(std::string name, std::string value_name, std::string help, std::optional<std::string>& target);
Option text(std::string name, std::string value_name, std::string help, std::optional<std::filesystem::path>& target);

// A whole number from `lo` to `hi`, written in decimal digits alone.
Option whole(std::string name, std::string value_name, std::string help, std::uint64_t lo, std::uint64_t hi,
             std::function<void(std::uint64_t)> set);
template <class Int>
Option whole(std::string name, std::string value_name, std::string help, Int& target, Int lo,
             Int hi = std::numeric_limits<Int>::max()) {
  return whole(std::move(name), std::move(value_name), std::move(help), static_cast<std::uint64_t>(lo),
               static_cast<std::uint64_t>(hi), [&target](std::uint64_t v) { target = static_cast<Int>(v); });
}

// Seconds as plain decimal digits with an optional fraction ("12", "12.5",
// ".5"), from `lo` (above it alone where `above_lo`) to `hi`.
struct SecondsRange {
  double lo = 0;
  double hi = 0;
  bool above_lo = false;
};
Option seconds(std::string name, std::string value_name, std::string help, SecondsRange range,
               std::function<void(double)> set);

// One of `choices`; the value name is the choices apart by '|' where none
// is given.
Option choice(std::string name, std::string value_name, std::string help, std::vector<std::string> choices,
              std::function<void(const std::string&)> set);

// A value read by the caller's own `take`, which gives its fault or nothing.
Option custom(std::string name, std::string value_name, std::string help,
              std::function<std::string(const std::string&)> take);

// The same option with its default shown after its help.
Option with_default(Option option, std::string default_is);

// "a, b or c".
std::string one_of(const std::vector<std::string>& words);

// Plain decimal seconds as `seconds` reads them: no sign, exponent, hex,
// infinity or NaN; at most `hi`.
bool parse_seconds(const std::string& text, double hi, double& out);

}  // namespace cli
