// tambrix-cmf-info [--chip-log LOG] SONG.CMF...: the report of each song; a
// file that cannot be read as a song gets one line naming it and the cause,
// and exit status 1.
#include <cstdio>
#include <string>
#include <vector>

#include "convert/cmf/song_file.h"
#include "files/shown_name.h"

namespace {

constexpr const char* kUsage =
    "usage: tambrix-cmf-info [--chip-log LOG] SONG.CMF...\n"
    "Reports what each CMF song holds: its header, instruments, events by kind and channel,\n"
    "length, rhythm mode, notes struck again on a held key and the longest polyphony.\n"
    "  --chip-log LOG  a register log of the one SONG played alone (tambrix --opl-log LOG):\n"
    "                  checks every note-on against the chip's key-ons\n"
    "  --help, --version\n"
    "\n"
    "Exit status:\n"
    "  0  reported\n"
    "  1  a file could not be read\n"
    "  2  bad usage\n"
    "  3  the chip was not told every note as the song has it\n"
    "\n"
    "Files:\n"
    "  SONG.CMF  read only; nothing is written\n"
    "  LOG       the register log tambrix --opl-log LOG writes of the show playing SONG alone\n"
    "\n"
    "Examples:\n"
    "  tambrix-cmf-info MYSHOW/*.CMF\n"
    "  tambrix-cmf-info --chip-log chip.log SONG.CMF   (chip.log from tambrix --opl-log, one song)\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> songs;
  std::string chip_log;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::puts("tambrix-cmf-info " TAMBRIX_VERSION);
      return 0;
    }
    if (a == "--chip-log") {
      if (i + 1 >= argc) {
        std::fputs("tambrix-cmf-info: --chip-log needs a file\n", stderr);
        return 2;
      }
      chip_log = argv[++i];
    } else {
      songs.push_back(a);
    }
  }
  if (songs.empty() || (!chip_log.empty() && songs.size() != 1)) {
    std::fputs(songs.empty() ? kUsage : "tambrix-cmf-info: --chip-log goes with exactly one song\n", stderr);
    return 2;
  }
  int status = 0;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    std::string report, error;
    bool faithful = true;
    const bool ok = chip_log.empty() ? convert::cmf::report_song_file(songs[i], report, error)
                                     : convert::cmf::report_song_file(songs[i], chip_log, report, faithful, error);
    if (!ok) {
      std::fprintf(stderr, "tambrix-cmf-info: %s: %s\n", files::shown_name(songs[i]).c_str(), error.c_str());
      status = 1;
      continue;
    }
    if (i > 0) std::fputs("\n", stdout);
    std::fputs(report.c_str(), stdout);
    if (!faithful) status = 3;
  }
  return status;
}
