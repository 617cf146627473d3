#include "format/register_log/opl_register_log.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>

namespace register_log {

std::string opl_log_line(const OplWrite& w) {
  char line[48];
  char* p = std::to_chars(line, line + 24, w.sample).ptr;
  *p++ = ' ';
  p = std::to_chars(p, p + 2, w.reg, 16).ptr;
  *p++ = ' ';
  p = std::to_chars(p, p + 2, w.value, 16).ptr;
  return std::string(line, p);
}

namespace {

// A field of digits in the base (hex in either case, with leading zeros or
// not) whose value fits `limit`.
template <class T>
bool parse_field(const std::string& field, T& out, int base, std::uint64_t limit) {
  if (field.empty()) return false;
  for (char c : field) {
    const bool digit = c >= '0' && c <= '9';
    const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(base == 16 && hex)) return false;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
  if (ec != std::errc() || end != field.data() + field.size() || value > limit) return false;
  out = static_cast<T>(value);
  return true;
}

}  // namespace

// Other tools write the same lines a little differently: hex padded with
// zeros or in capitals, blanks or tabs between the fields, DOS line ends.
bool parse_opl_log(const std::string& text, std::vector<OplWrite>& out) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string sample, reg, value, extra;
    fields >> sample >> reg >> value;
    if (fields >> extra) return false;
    OplWrite w;
    constexpr auto kLatestSample = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!parse_field(sample, w.sample, 10, kLatestSample) || !parse_field(reg, w.reg, 16, 0xFF) ||
        !parse_field(value, w.value, 16, 0xFF)) {
      return false;
    }
    out.push_back(w);
  }
  return true;
}

OplLogFile::~OplLogFile() { close(); }

bool OplLogFile::open(const std::string& path) {
  close();
  failed_ = false;
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void OplLogFile::record(const OplWrite& write) {
  if (file_ == nullptr || failed_) return;
  std::string line = opl_log_line(write);
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

bool OplLogFile::close() {
  if (file_ == nullptr) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace register_log
