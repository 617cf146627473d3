/*
 * Copies a name byte by byte, writing control bytes out as visible escapes.
 */
#include "files/shown_name.h"

#include <cstdio>

namespace files {

std::string shown_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Unsigned, since UTF-8 bytes from 0x80 up could otherwise be negative and pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char octal[6];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    }
  }
  return out;
}

}  // namespace files
