#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace convert::show {

// A song's title and composer as the user gives them; what is not given
// stays as the song's file has it.
struct SongTexts {
  std::optional<std::string> title, composer;
  bool empty() const { return !title && !composer; }
};

// The titles file (tambrix-make --titles FILE): one song a line,
// FILE<TAB>TITLE<TAB>COMPOSER, the composer optional, FILE a file's name or
// its path relative to the titles file's folder; blank lines and lines from
// # are passed over, and an empty field gives nothing.
struct TitleLine {
  std::size_t number = 0;  // from 1
  std::string file;
  SongTexts texts;
};
struct TitlesFile {
  std::filesystem::path folder;  // what relative names are relative to
  std::vector<TitleLine> lines;
  std::vector<std::string> notes;  // lines that could not be read, and why
};

// The lines of a titles file; nothing, with the reason, when it cannot be read.
std::optional<TitlesFile> read_titles_file(const std::filesystem::path& file, std::string& error);

// The texts for the input song at `path` (absolute), and the line that gave them.
const TitleLine* titles_for(const TitlesFile& titles, const std::filesystem::path& path);

}  // namespace convert::show
