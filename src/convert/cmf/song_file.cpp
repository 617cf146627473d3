#include "convert/cmf/song_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "convert/cmf/chip_notes.h"
#include "convert/cmf/song_report.h"
#include "files/shown_name.h"
#include "format/cmf/cmf_reader.h"
#include "format/register_log/opl_log_reader.h"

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

std::optional<::cmf::Song> song_at(const std::filesystem::path& path, std::string& error) {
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
  const auto writes = register_log::read_opl_log_file(chip_log, error);
  if (!writes) return false;
  const SongReport r = report_song(*song);
  const ChipCheck check = check_chip(*song, r.notes, chip_notes(*writes));
  faithful = check.faithful();
  report = format_report(files::shown_name(path.filename().string()), *song, r) +
           format_chip_check(files::shown_name(chip_log.filename().string()), check);
  return true;
}

}  // namespace convert::cmf
