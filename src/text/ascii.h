#pragma once

// Text as DOS and the show's lists see it: bytes, of which only the ASCII
// letters have a case, whatever the locale.

#include <string>

namespace text {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_upper(std::string s) {
  for (char& c : s) c = ascii_upper(c);
  return s;
}

}  // namespace text
