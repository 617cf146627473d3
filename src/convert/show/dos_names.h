#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace convert::show {

// Gives every made file a unique 8.3 base name the show can name in its
// lists: a readable stem of the source's name (letters and digits, upper
// case, at most 8), numbered where it would repeat (SUNSET, SUNSET2, ...).
// Names the show's song rule cannot take (any holding "CMF") and DOS's
// device names (CON, NUL, COM1, ...) are never given.
class DosNamer {
 public:
  // Marks a base name as taken (a file already in the show folder).
  void reserve(const std::string& base);
  bool taken(const std::string& base) const;
  // `fallback` serves when the source's name has no usable character.
  std::string name_for(const std::filesystem::path& source, const std::string& fallback);

 private:
  std::set<std::string> taken_;
};

// The readable stem of a file name: its letters and digits upper-cased, at
// most 8 (accents and other marks dropped).
std::string dos_stem(const std::filesystem::path& source);

// True when the show can take `base` as a song's or picture's base name of
// the maker's: 1 to 8 capital letters and digits, no "CMF", no device.
bool usable_base_name(const std::string& base);

}  // namespace convert::show
