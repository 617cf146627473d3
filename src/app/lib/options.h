#pragma once

#include <optional>
#include <string>
#include <vector>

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
  bool help = false;
  bool version = false;
};

inline constexpr int kMaxJobs = 256;

// Parses the command line; on a bad option gives nothing and explains in `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
// --keys LIST: "0:space,12.5:p,30:esc".
std::optional<std::vector<ScriptedKey>> parse_keys(const std::string& list, std::string& error);
std::string usage();

}  // namespace app
