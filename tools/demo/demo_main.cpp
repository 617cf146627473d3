// tambrix-demo FOLDER: writes the demo show, its songs, pictures, title
// picture and the two lists, into FOLDER.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "demo/pictures.h"
#include "demo/songs.h"
#include "format/cmf/cmf_writer.h"
#include "format/gif87a/gif87a.h"
#include "format/listing/show_lists.h"
#include "text/ascii.h"

namespace {

namespace fs = std::filesystem;

// Limits in seconds; both ends are allowed.
constexpr double shortest_song = 40.0, longest_song = 90.0;

// The show was put together in March 1993; each file gets its own minute.
void date_file(const fs::path& file, int serial) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 93 and 2 give March 1993.
  local.tm_year = 93;
  local.tm_mon = 2;
  // Six files share a day, an hour apart from nine o'clock. Serial 7 falls on the 16th at 10:59,
  // as 7 * 17 = 119 leaves 59 minutes.
  local.tm_mday = 15 + serial / 6;
  local.tm_hour = 9 + serial % 6;
  local.tm_min = (serial * 17) % 60;
  // -1 lets mktime work out whether summer time applies, so the local hour stays as set above.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
}

bool write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only at that point still shows in the stream
  // state returned below.
  out.close();
  return static_cast<bool>(out);
}

// Files of an earlier run go, so the lists name only this run's.
void clear_show_files(const fs::path& folder) {
  for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
    // is_regular_file follows links, so a link to a file needs the second test to be left alone.
    if (!item.is_regular_file() || item.is_symlink()) continue;
    const std::string ext = text::ascii_upper(item.path().extension().string());
    if (ext == ".GIF" || ext == ".CMF" || ext == ".TXT" || ext == ".IMG") fs::remove(item.path());
  }
}

// The serial runs on through songs, pictures and title, which keeps their dates apart. The lists
// are written last, when the folder holds the complete show. The first failure ends the run and
// leaves the files written so far.
int make_demo_show(const fs::path& folder) {
  fs::create_directories(folder);
  clear_show_files(folder);
  int serial = 0;
  for (const demo::DemoSong& s : demo::demo_songs()) {
    // A song outside the limits stops the run before its file is opened.
    if (s.seconds < shortest_song || s.seconds > longest_song) {
      std::cerr << "tambrix-demo: " << s.file_name << " lasts " << s.seconds << " s\n";
      return 1;
    }
    const fs::path file = folder / (s.file_name + ".CMF");
    if (!write_bytes(file, cmf::encode(s.song))) return 1;
    date_file(file, serial++);
  }
  for (const demo::DemoPicture& p : demo::demo_pictures()) {
    const fs::path file = folder / (p.file_name + ".GIF");
    if (!gif87a::write_file(file, p.picture)) return 1;
    date_file(file, serial++);
  }
  const fs::path title = folder / "PLAY.IMG";
  if (!gif87a::write_file(title, demo::title_picture())) return 1;
  date_file(title, serial++);
  return dos_listing::write_show_lists(folder).ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tambrix-demo FOLDER\n";
    return 2;
  }
  // The filesystem calls report failure by throwing; that ends in status 1, like a failed write,
  // while 2 is kept for bad usage.
  try {
    const int status = make_demo_show(argv[1]);
    if (status != 0) std::cerr << "tambrix-demo: cannot write the show in " << argv[1] << "\n";
    return status;
  } catch (const std::exception& e) {
    std::cerr << "tambrix-demo: " << e.what() << "\n";
    return 1;
  }
}
