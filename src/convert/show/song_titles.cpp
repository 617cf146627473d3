#include "convert/show/song_titles.h"

#include <fstream>
#include <system_error>

namespace convert::show {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<std::string> given(const std::vector<std::string>& fields, std::size_t i) {
  if (i >= fields.size()) return std::nullopt;
  const std::size_t first = fields[i].find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return fields[i].substr(first, fields[i].find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<TitlesFile> read_titles_file(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || fs::is_directory(file, ec)) {
    error = "cannot read the titles file " + file.string();
    return std::nullopt;
  }
  TitlesFile titles;
  titles.folder = fs::absolute(file, ec).parent_path();
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::vector<std::string> fields = fields_of(line);
    const std::string where = "line " + std::to_string(number) + " of the titles file";
    if (fields.size() < 2 || fields.size() > 3) {
      titles.notes.push_back(where + " is not FILE, a tab, TITLE and maybe a tab and COMPOSER");
      continue;
    }
    TitleLine title{number, given(fields, 0).value_or(""), {given(fields, 1), given(fields, 2)}};
    if (title.file.empty() || title.texts.empty()) {
      titles.notes.push_back(where + " names no file or gives no text");
      continue;
    }
    titles.lines.push_back(std::move(title));
  }
  if (in.bad()) {
    error = "cannot read the titles file " + file.string();
    return std::nullopt;
  }
  return titles;
}

const TitleLine* titles_for(const TitlesFile& titles, const fs::path& path) {
  for (const TitleLine& line : titles.lines) {
    const fs::path named(line.file);
    const fs::path whole = (named.is_absolute() ? named : titles.folder / named).lexically_normal();
    if (whole == path.lexically_normal() || (!named.has_parent_path() && named == path.filename())) return &line;
  }
  return nullptr;
}

}  // namespace convert::show
