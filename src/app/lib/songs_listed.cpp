/*
 * Counts the lines of DIR.TXT that song_name_from_line accepts, reading the file in blocks and
 * gathering one line at a time; a read error ends the count as the end of the file does.
 */
#include "app/lib/songs_listed.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <variant>

#include "machine/pc/dos.h"
#include "machine/runtime/runtime.h"
#include "program/music/song_sequence.h"

namespace app {

int songs_listed(const machine::DosDrive& drive) {
  auto opened = drive.open_file("DIR.TXT", O_RDONLY);
  const auto* fd = std::get_if<machine::UniqueFd>(&opened);
  if (fd == nullptr) return 0;
  int songs = 0;
  std::string line;
  bool after_cr = false;
  auto end_line = [&] {
    if (song_name_from_line(line)) ++songs;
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
        return songs;
      }
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      // Set anew for each character that gets here, so only an LF right after a CR is skipped: CR
      // LF LF ends two lines.
      after_cr = c == '\r';
      if (c == '\n' || c == '\r') {
        end_line();
      } else if (line.size() < machine::runtime::Runtime::kMaxLineLength) {
        line.push_back(c);
      }
    }
  }
  // The last line may have no line end.
  end_line();
  return songs;
}

}  // namespace app
