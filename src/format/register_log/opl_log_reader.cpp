#include "format/register_log/opl_log_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/shown_name.h"

namespace register_log {

namespace {

// A register log's line ("SAMPLE REG VALUE") is short; a longer one is no
// line of such a log, and a device such as /dev/zero would never end one.
constexpr std::size_t kLongestLogLine = 64;
// More than the log of any song the show can hold.
constexpr std::size_t kLargestLog = std::size_t{256} << 20;

// The log's text; empty, with the cause, for anything but a regular file or
// a pipe, a line past kLongestLogLine (by its number) or a log past
// kLargestLog.
std::optional<std::string> read_log_text(const std::filesystem::path& path, const std::string& name,
                                         std::string& error) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rbe"), &std::fclose);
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

}  // namespace

std::optional<std::vector<OplWrite>> read_opl_log_file(const std::filesystem::path& path, std::string& error) {
  const std::string name = files::shown_name(path.string());
  const std::optional<std::string> text = read_log_text(path, name, error);
  if (!text) return std::nullopt;
  std::vector<OplWrite> writes;
  if (!parse_opl_log(*text, writes)) {
    error = name + ": not a register log of lines \"SAMPLE REG VALUE\"";
    return std::nullopt;
  }
  return writes;
}

}  // namespace register_log
