/*
 * Turns the show's song list into a plan of songs with their lengths. plan_songs walks the names
 * that listed_song_files draws from DIR.TXT, and song_seconds reads each named file through the
 * same drive and works out when its last tick falls. A list that cannot be opened gives an empty
 * plan, while a song that cannot be read stays in it without a length.
 */
#include "app/lib/show_plan.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "convert/cmf/song_file.h"
#include "convert/cmf/song_report.h"
#include "format/cmf/cmf_reader.h"
#include "machine/pc/dos.h"
#include "machine/runtime/runtime.h"
#include "program/music/song_sequence.h"
#include "text/ascii.h"

namespace app {

namespace {

// A file of the drive read whole, as the show would open it; nothing when it
// cannot be opened or is longer than `limit`.
std::optional<std::vector<std::uint8_t>> read_whole(const machine::DosDrive& drive, const std::string& name,
                                                    std::size_t limit) {
  auto opened = drive.open_file(name, O_RDONLY);
  const auto* fd = std::get_if<machine::UniqueFd>(&opened);
  if (fd == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd->get(), buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    // Checked after each block: a file of exactly `limit` bytes passes, and a huge one is given up
    // at most one block later.
    if (bytes.size() > limit) return std::nullopt;
  }
}

// How long the song plays by its own clock, when its file says.
std::optional<double> song_seconds(const machine::DosDrive& drive, const std::string& file) {
  const auto bytes = read_whole(drive, file, convert::cmf::kLargestSongFile);
  std::string error;
  const auto song = bytes ? cmf::read_song(*bytes, error) : std::nullopt;
  return song ? convert::cmf::seconds_at(*song, song->parsed.end_tick) : std::nullopt;
}

}  // namespace

std::vector<std::string> listed_song_files(const machine::DosDrive& drive) {
  std::vector<std::string> files;
  auto opened = drive.open_file("DIR.TXT", O_RDONLY);
  const auto* fd = std::get_if<machine::UniqueFd>(&opened);
  if (fd == nullptr) return files;
  std::string line;
  bool after_cr = false;
  auto end_line = [&] {
    // A line that yields no name adds nothing; a base name of "canon" becomes "CANON.CMF".
    if (const auto base = song_name_from_line(line)) files.push_back(text::ascii_upper(*base) + ".CMF");
    line.clear();
  };
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd->get(), buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[static_cast<std::size_t>(i)];
      if (c == '\x1A') {
        end_line();
        return files;
      }
      // The CR has already ended this line, so its LF is skipped: CR LF is one line end, not two.
      // The flag lives outside the read loop because a block may end between the two.
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\n' || c == '\r') {
        end_line();
      } else if (line.size() < machine::runtime::Runtime::kMaxLineLength) {
        // The rest of an overlong line is dropped but still read up to its end, so it does not
        // become a line of its own.
        line.push_back(c);
      }
    }
  }
  if (!line.empty()) end_line();
  return files;
}

std::vector<host::PlannedSong> plan_songs(const machine::DosDrive& drive) {
  std::vector<host::PlannedSong> plan;
  for (const std::string& file : listed_song_files(drive)) plan.push_back({file, song_seconds(drive, file)});
  return plan;
}

}  // namespace app
