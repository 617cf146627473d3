#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// The PC's own character set, code page 437: what each byte showed on a DOS
// screen, as a Unicode character (the glyphs of codes 1 to 31 and 127
// included).
char32_t cp437_to_unicode(std::uint8_t byte);

// A DOS text as UTF-8 for a terminal or a window title; code 0, which a DOS
// screen showed as a blank, becomes a blank.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace machine
