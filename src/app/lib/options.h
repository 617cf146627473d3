#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/parse.h"
#include "host/export/export_host.h"
#include "host/host.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/settings.h"

namespace app {

struct ScriptedKey {
  double seconds;
  machine::KeyCode key;
};

struct Options {
  machine::Settings settings;
  // Whether FOLDER was named; without it the current folder plays when it
  // holds a show, else the demo show that comes with the program.
  bool folder_given = false;
  host::HostOptions host;
  bool headless = false;
  std::vector<ScriptedKey> keys;
  std::optional<std::string> trace_file;
  std::optional<std::string> opl_log_file;
  std::optional<double> until_seconds;
  // --export FILE and the settings that go with it.
  std::optional<host::ExportOptions> export_video;
  // --quiet: no lines on the terminal of what plays, nor the export's progress.
  bool quiet = false;
  // --jobs N: threads that render the FM chip's sound for --export and
  // --record; 0: one a core.
  int jobs = 0;
};

inline constexpr int kMaxJobs = 256;

// The command line as it was read: what it asks for (or its fault) and the
// options it sets.
struct CommandLine {
  cli::Parsed parsed;
  Options options;
};
CommandLine read_command_line(const std::vector<std::string>& args);

// The options of a command line that runs the show; on a bad one (or one
// that asks for help or the version) gives nothing and explains in `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// The show's table of options: its usage, its manual page, its messages.
// `version_name`: the binary that --version names (tambrix-export).
cli::Command show_command(const std::string& version_name = "tambrix");

// --keys LIST: "0:space,12.5:p,30:esc".
std::optional<std::vector<ScriptedKey>> parse_keys(const std::string& list, std::string& error);

}  // namespace app
