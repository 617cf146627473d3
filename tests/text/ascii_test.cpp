// ASCII upper case: the letters a-z alone change, so that a DOS name keeps
// its other bytes (code page 437's accented letters among them).
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiUpper, OnlyTheLettersAToZChange) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"", ""},
      {"canon.cmf", "CANON.CMF"},
      {"Mixed_Case-09", "MIXED_CASE-09"},
      {"`az{", "`AZ{"},  // the neighbours of 'a' and 'z' stay
      {"\x82t\xE9", "\x82T\xE9"},
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(text::ascii_upper(c.in), c.out) << c.in;
  static_assert(text::ascii_upper('q') == 'Q' && text::ascii_upper('Q') == 'Q' && text::ascii_upper('@') == '@');
}

}  // namespace
