#include "convert/show/manifest.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <vector>

#include "files/read_file.h"

namespace convert::show {
namespace {

// Version 2 adds the made file's hash; version 1 is still read.
constexpr const char* first_line = "tambrix-make manifest 2";
constexpr const char* first_line_1 = "tambrix-make manifest 1";

// Tabs and line ends inside a field would break the line into more fields.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\t':
        out += "%09";
        break;
      case '\n':
        out += "%0A";
        break;
      case '\r':
        out += "%0D";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const std::string code = s.substr(i + 1, 2);
      const char c = code == "25" ? '%' : code == "09" ? '\t' : code == "0A" ? '\n' : code == "0D" ? '\r' : '\0';
      if (c != '\0') {
        out += c;
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(unescaped(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

template <typename Number>
bool parse(const std::string& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string key_of(const std::string& role, const std::string& source) { return role + '\t' + source; }

}  // namespace

Manifest Manifest::read(const std::filesystem::path& show) {
  Manifest manifest;
  // A FIFO in its place is not waited on, a link not followed.
  std::string cause;
  const std::optional<std::string> whole = files::read_regular_file(show / file_name, 64u << 20, cause, false);
  if (!whole) return manifest;
  std::istringstream in(*whole);
  std::string line;
  if (!std::getline(in, line) || (line != first_line && line != first_line_1)) return manifest;
  const std::size_t fields = line == first_line ? 12 : 11;
  manifest.present_ = true;
  manifest.read_text_ = *whole;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields_of(line);
    if (f.size() != fields) continue;
    ManifestEntry e;
    e.role = f[0];
    e.made = f[1];
    e.source = f[2];
    if (!parse(f[3], e.source_size) || !parse(f[4], e.source_time) || !parse(f[6], e.made_size)) continue;
    e.settings = f[5];
    std::istringstream seconds(f[7]);
    seconds >> e.seconds;
    e.title = f[8];
    e.composer = f[9];
    e.note = f[10];
    if (fields == 12) e.made_hash = f[11];
    manifest.add(e);
  }
  return manifest;
}

std::string Manifest::text() const {
  std::ostringstream out;
  out << first_line << '\n';
  for (const auto& [key, e] : entries_) {
    std::ostringstream seconds;
    seconds << e.seconds;
    const std::string fields[] = {e.role,
                                  e.made,
                                  e.source,
                                  std::to_string(e.source_size),
                                  std::to_string(e.source_time),
                                  e.settings,
                                  std::to_string(e.made_size),
                                  seconds.str(),
                                  e.title,
                                  e.composer,
                                  e.note,
                                  e.made_hash};
    bool first = true;
    for (const std::string& field : fields) {
      if (!first) out << '\t';
      out << escaped(field);
      first = false;
    }
    out << '\n';
  }
  return out.str();
}

const ManifestEntry* Manifest::find(const std::string& role, const std::string& source) const {
  const auto it = entries_.find(key_of(role, source));
  return it == entries_.end() ? nullptr : &it->second;
}

void Manifest::add(const ManifestEntry& entry) { entries_.emplace(key_of(entry.role, entry.source), entry); }

void Manifest::set_made(const std::string& made, std::uintmax_t size, const std::string& hash) {
  for (auto& [key, e] : entries_) {
    if (e.made != made) continue;
    e.made_size = size;
    e.made_hash = hash;
  }
}

std::optional<SourceStamp> stamp_of(const std::filesystem::path& file) {
  std::error_code error;
  SourceStamp stamp;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  stamp.time = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return stamp;
}

}  // namespace convert::show
