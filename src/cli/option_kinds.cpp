/*
 * Builds the options of a table, each with a `take` function that is run when a value is read, not
 * when the table is built. The kinds end in option, which fills the fields; what differs is the
 * lambda that checks the value, hands a good one to the setter and gives a fault text otherwise.
 * Where the check is made here, a refused value does not reach the setter, so the target stays as
 * it was.
 */
#include "cli/option_kinds.h"

#include <charconv>
#include <utility>

namespace cli {

namespace {

std::string bad_value(const std::string& value, const std::string& what) {
  return "bad value \"" + value + "\"; " + what;
}

// Seconds as a message gives them: "4", "0.5", "1000000000".
std::string seconds_text(double s) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, s, std::chars_format::fixed);
  std::string out(text, ec == std::errc() ? end : text);
  // Zeros are cut only behind a point, or 1000000000 would shrink to 1. A number too long for the
  // buffer gives an empty text, which skips this step too, so back() has a character to read.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

Option option(std::string name, std::string value_name, std::string help,
              std::function<std::string(const std::string&)> take) {
  Option o;
  o.name = std::move(name);
  o.value_name = std::move(value_name);
  o.help = std::move(help);
  o.take = std::move(take);
  return o;
}

}  // namespace

std::string one_of(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Three words get ", " before the second and " or " before the last; two get " or " alone.
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

bool parse_seconds(const std::string& s, double hi, double& out) {
  bool digits = false, point = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // Signs and letters are refused above, so from_chars cannot meet "-1", "inf" or "1e5". It writes
  // `out` before the test against `hi`: "100" with a `hi` of 90 gives false and leaves 100 there,
  // so use `out` only on true.
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return ec == std::errc() && p == s.data() + s.size() && out <= hi;
}

Option flag(std::string name, std::string help, std::function<void()> act) {
  return option(std::move(name), "", std::move(help), [act = std::move(act)](const std::string&) {
    act();
    return std::string();
  });
}

Option flag(std::string name, std::string help, bool& target) {
  // The option holds a reference, so the flag must outlive the option and its copies.
  return flag(std::move(name), std::move(help), [&target] { target = true; });
}

Option text(std::string name, std::string value_name, std::string help, std::function<void(const std::string&)> set,
            bool may_be_empty) {
  // Put together before value_name is moved away below; for FILE it reads "an empty FILE names
  // nothing".
  std::string what = "an empty " + value_name + " names nothing";
  return option(std::move(name), std::move(value_name), std::move(help),
                [set = std::move(set), may_be_empty, what = std::move(what)](const std::string& v) {
                  if (v.empty() && !may_be_empty) return what;
                  set(v);
                  return std::string();
                });
}

Option text(std::string name, std::string value_name, std::string help, std::optional<std::string>& target) {
  // An empty value is let through here and leaves the target set to an empty string, which differs
  // from an option not given.
  return text(std::move(name), std::move(value_name), std::move(help), [&target](const std::string& v) { target = v; });
}

Option text(std::string name, std::string value_name, std::string help, std::optional<std::filesystem::path>& target) {
  return text(std::move(name), std::move(value_name), std::move(help), [&target](const std::string& v) { target = v; });
}

Option whole(std::string name, std::string value_name, std::string help, std::uint64_t lo, std::uint64_t hi,
             std::function<void(std::uint64_t)> set) {
  return option(std::move(name), std::move(value_name), std::move(help),
                [lo, hi, set = std::move(set)](const std::string& v) {
                  std::uint64_t n = 0;
                  // from_chars takes no sign, blank or prefix: digits alone.
                  const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                  // With `lo` 1 and `hi` 256, "0" and "257" fail the range, "12x" stops short of
                  // the end, and a number beyond 64 bits sets ec.
                  if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi)
                    return bad_value(v, "give a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
                  set(n);
                  return std::string();
                });
}

Option seconds(std::string name, std::string value_name, std::string help, SecondsRange range,
               std::function<void(double)> set) {
  const std::string what =
      range.above_lo
          ? "give seconds above " + seconds_text(range.lo) + ", at most " + seconds_text(range.hi) + ", e.g. 90 or 12.5"
          : "give seconds from " + seconds_text(range.lo) + " to " + seconds_text(range.hi) + ", e.g. 90 or 12.5";
  return option(std::move(name), std::move(value_name), std::move(help),
                [range, what, set = std::move(set)](const std::string& v) {
                  double s = 0;
                  // parse_seconds has checked `hi`; the lower end is checked here. With `lo` 0 and
                  // `above_lo`, "0" is refused and "0.5" taken.
                  if (!parse_seconds(v, range.hi, s) || s < range.lo || (range.above_lo && s == range.lo))
                    return bad_value(v, what);
                  set(s);
                  return std::string();
                });
}

Option choice(std::string name, std::string value_name, std::string help, std::vector<std::string> choices,
              std::function<void(const std::string&)> set) {
  if (value_name.empty()) {
    // Must come before the choices are moved into the lambda; "a" and "b" give "a|b".
    for (const std::string& c : choices) value_name += (value_name.empty() ? "" : "|") + c;
  }
  return option(std::move(name), std::move(value_name), std::move(help),
                [choices = std::move(choices), set = std::move(set)](const std::string& v) {
                  for (const std::string& c : choices) {
                    if (c == v) {
                      set(v);
                      return std::string();
                    }
                  }
                  return bad_value(v, "choose " + one_of(choices));
                });
}

Option custom(std::string name, std::string value_name, std::string help,
              std::function<std::string(const std::string&)> take) {
  return option(std::move(name), std::move(value_name), std::move(help), std::move(take));
}

Option with_default(Option option, std::string default_is) {
  // This adds text alone; the value itself has to be in the target beforehand.
  option.default_is = std::move(default_is);
  return option;
}

}  // namespace cli
