// tambrix-cmf-info [--chip-log LOG] SONG.CMF...: the report of each song; a
// file that cannot be read as a song gets one line naming it and the cause,
// and exit status 1.
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/option_kinds.h"
#include "convert/cmf/song_file.h"
#include "files/shown_name.h"

namespace {

// The --chip-log option is bound to the caller's variable, which main reads once the arguments are
// parsed, so that variable has to outlive the returned command.
cli::Command table(std::optional<std::string>& chip_log) {
  cli::Command c;
  c.name = "tambrix-cmf-info";
  c.summary = "report what a CMF song holds and how it will play";
  c.synopsis = "[--chip-log LOG] SONG.CMF...";
  c.description = {
      "Reports what each CMF song holds: its header, instruments, events by kind and channel, length, rhythm mode, "
      "notes struck again on a held key and the longest polyphony."};
  c.options = {cli::text("--chip-log", "LOG",
                         "a register log of the one SONG played alone (tambrix --opl-log LOG): checks every note-on "
                         "against the chip's key-ons",
                         chip_log)};
  // There is no upper bound here; the limit to one song applies only together with --chip-log, so
  // main checks it after the parse.
  c.operands = {1, std::numeric_limits<std::size_t>::max(), "name at least one SONG.CMF"};
  c.exit_statuses = {
      {"0", "reported"},
      {"1", "a file could not be read"},
      {"2", "bad usage"},
      {"3", "the chip was not told every note as the song has it"},
  };
  c.files = {
      {"SONG.CMF", "read only; nothing is written"},
      {"LOG", "the register log tambrix --opl-log LOG writes of the show playing SONG alone"},
  };
  c.examples = {
      {"tambrix-cmf-info MYSHOW/*.CMF", ""},
      {"tambrix-cmf-info --chip-log chip.log SONG.CMF", "chip.log from tambrix --opl-log, one song"},
  };
  c.see_also = {"tambrix", "tambrix-midi2cmf"};
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> chip_log;
  const cli::Command command = table(chip_log);
  const cli::Parsed parsed = cli::parse(command, std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = cli::answer(command, parsed, std::cout, std::cerr)) return *status;
  const std::vector<std::string>& songs = parsed.operands;
  // A log records one song played alone, so it cannot be matched against several. The count is
  // known only after the parse.
  if (chip_log && songs.size() != 1)
    return cli::usage_fault(command, "--chip-log goes with exactly one song", std::cerr);
  int status = 0;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    std::string report, error;
    bool faithful = true;
    // Without a log the shorter overload runs and faithful stays true, so exit status 3 can arise
    // only with --chip-log.
    const bool ok = !chip_log ? convert::cmf::report_song_file(songs[i], report, error)
                              : convert::cmf::report_song_file(songs[i], *chip_log, report, faithful, error);
    // A song that fails does not end the run: the songs after it are still reported, and the 1 is
    // kept for the end.
    if (!ok) {
      std::fprintf(stderr, "tambrix-cmf-info: %s: %s\n", files::shown_name(songs[i]).c_str(), error.c_str());
      status = 1;
      continue;
    }
    if (i > 0) std::fputs("\n", stdout);
    std::fputs(report.c_str(), stdout);
    // This cannot hide a 1 from another song, because a log admits exactly one song and a failed
    // one has already left through the continue.
    if (!faithful) status = 3;
  }
  return status;
}
