#include "convert/show/dos_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/ascii.h"

namespace convert::show {
namespace {

constexpr std::size_t base_length = 8;

bool device_name(const std::string& base) {
  static constexpr std::array<const char*, 6> devices = {"CON", "PRN", "AUX", "NUL", "CLOCK", "CLOCK$"};
  for (const char* d : devices)
    if (base == d) return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         std::isdigit(static_cast<unsigned char>(base[3])) != 0;
}

}  // namespace

std::string dos_stem(const std::filesystem::path& source) {
  std::string stem;
  for (const char c : source.stem().string()) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u) != 0) stem += text::ascii_upper(c);
    if (stem.size() == base_length) break;
  }
  return stem;
}

bool usable_base_name(const std::string& base) {
  const bool plain = std::all_of(base.begin(), base.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
  });
  return plain && !base.empty() && base.size() <= base_length && base.find("CMF") == std::string::npos &&
         !device_name(base);
}

void DosNamer::reserve(const std::string& base) { taken_.insert(base); }

bool DosNamer::taken(const std::string& base) const { return taken_.count(base) != 0; }

std::string DosNamer::name_for(const std::filesystem::path& source, const std::string& fallback) {
  std::string stem = dos_stem(source);
  // "CMF" inside a name would end the show's song rule early.
  for (std::size_t at; (at = stem.find("CMF")) != std::string::npos;) stem.erase(at, 3);
  if (stem.empty()) stem = fallback;
  if (usable_base_name(stem) && !taken(stem)) {
    reserve(stem);
    return stem;
  }
  for (unsigned number = 2;; ++number) {
    const std::string digits = std::to_string(number);
    std::string name = stem.substr(0, base_length - digits.size()) + digits;
    if (usable_base_name(name) && !taken(name)) {
      reserve(name);
      return name;
    }
  }
}

}  // namespace convert::show
