#include "convert/cmf/song_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "convert/cmf/chip_notes.h"
#include "convert/cmf/song_report.h"
#include "files/shown_name.h"
#include "format/cmf/cmf_reader.h"

namespace convert::cmf {

std::optional<std::vector<std::uint8_t>> read_song_bytes(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "no such file";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "not a file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kLargestSongFile) {
    error = "not a CMF song: " + std::to_string(size) + " bytes, more than any song holds";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kLargestSongFile) {
      error = "not a CMF song: more than any song holds";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot be read whole";
    return std::nullopt;
  }
  return bytes;
}

namespace {

// A register log's line ("SAMPLE REG VALUE") is short; a longer one is no
// line of such a log, and a device such as /dev/zero would never end one.
constexpr std::size_t kLongestLogLine = 64;
// More than the log of any song the show can hold.
constexpr std::size_t kLargestLog = std::size_t{256} << 20;

// The log's text, read from a regular file or a pipe; empty, with the
// cause, for anything else, a line past kLongestLogLine (by its number) or
// a log past kLargestLog.
std::optional<std::string> read_register_log(const std::filesystem::path& path, std::string& error) {
  const std::string name = files::shown_name(path.string());
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(name.c_str(), "rbe"), &std::fclose);
  struct stat st {};
  if (!in || ::fstat(::fileno(in.get()), &st) != 0) {
    error = name + ": the register log cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    error = name + (S_ISDIR(st.st_mode) ? ": a folder" : ": a device") + ", not a register log";
    return std::nullopt;
  }
  std::string text;
  std::size_t line = 1, length = 0;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        ++line;
        length = 0;
      } else if (++length > kLongestLogLine) {
        error = name + ": line " + std::to_string(line) + " is longer than " + std::to_string(kLongestLogLine) +
                " characters, which no line of a register log is";
        return std::nullopt;
      }
    }
    text.append(chunk, n);
    if (text.size() > kLargestLog) {
      error = name + ": more than " + std::to_string(kLargestLog >> 20) + " MiB, more than any song's register log";
      return std::nullopt;
    }
  }
  if (std::ferror(in.get()) != 0) {
    error = name + ": the register log cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  return text;
}

std::optional<::cmf::SongFile> song_at(const std::filesystem::path& path, std::string& error) {
  const auto bytes = read_song_bytes(path, error);
  if (!bytes) return std::nullopt;
  return ::cmf::read_song(*bytes, error);
}

}  // namespace

bool report_song_file(const std::filesystem::path& path, std::string& report, std::string& error) {
  const auto song = song_at(path, error);
  if (!song) return false;
  report = format_report(files::shown_name(path.filename().string()), *song, report_song(*song));
  return true;
}

bool report_song_file(const std::filesystem::path& path, const std::filesystem::path& chip_log, std::string& report,
                      bool& faithful, std::string& error) {
  const auto song = song_at(path, error);
  if (!song) return false;
  const std::optional<std::string> text = read_register_log(chip_log, error);
  if (!text) return false;
  std::vector<machine::fmdrv::OplWrite> writes;
  if (!machine::fmdrv::parse_opl_log(*text, writes)) {
    error = files::shown_name(chip_log.string()) + ": not a register log of lines \"SAMPLE REG VALUE\"";
    return false;
  }
  const SongReport r = report_song(*song);
  const ChipCheck check = check_chip(*song, r.notes, chip_notes(writes));
  faithful = check.faithful();
  report = format_report(files::shown_name(path.filename().string()), *song, r) +
           format_chip_check(files::shown_name(chip_log.filename().string()), check);
  return true;
}

}  // namespace convert::cmf
