/*
 * Turns the words of the command line into Options, and holds the one table that both the parser
 * and the help text use. The option groups bind their entries to an Options and an ExportWords, so
 * parsing writes straight into those two objects. read_command_line() parses first, then takes the
 * folder, and last checks the options against one another, since they may stand in any order.
 * Faults travel as strings, where an empty one means that nothing is wrong.
 */
#include "app/lib/options.h"

#include <string>

#include "cli/option_kinds.h"
#include "host/export/export_format.h"
#include "machine/fmdrv/opl_chip.h"

namespace app {

namespace {

// The longest machine time an option may name: about 31 years, far from
// where machine ticks and sample counts would overflow.
constexpr double kMaxSeconds = 1e9;
constexpr cli::SecondsRange kMachineTime{0, kMaxSeconds};
constexpr double kDefaultTitleSeconds = 4;

// What goes with --export, wherever on the line it stands.
struct ExportWords {
  // Each stays empty until its option is given, so the later checks can tell an option left out
  // from one given with its default value.
  std::optional<std::string> file, audio;
  std::optional<host::FrameRate> rate;
  std::optional<double> title_seconds;
};

// The accepted names come from the emulator list itself, as does the help below, so an emulator
// added there shows up in both.
std::vector<std::string> opl_names() {
  std::vector<std::string> names;
  for (const auto& e : machine::fmdrv::opl_emulators()) names.emplace_back(e.name);
  return names;
}

// "the OPL chip emulator (nuked: accurate, woody: fast)"
std::string opl_help() {
  std::string descriptions;
  for (const auto& e : machine::fmdrv::opl_emulators()) {
    if (!descriptions.empty()) descriptions += ", ";
    descriptions += std::string(e.name) + ": " + e.description;
  }
  return "the OPL chip emulator (" + descriptions + ")";
}

// The entries hold references into the Options, here and in the other groups, so it must outlive
// the options returned.
std::vector<cli::Option> run_options(Options& o) {
  return {
      cli::flag("--headless", "no window and no sound device; machine time runs as fast as it can", o.headless),
      cli::custom("--keys", "LIST",
                  "keystrokes at machine times, e.g. 0:space,12.5:p,14:c,30:esc (space, esc, enter, tab, letters, "
                  "digits, f1..f12, up/down/left/right)",
                  [&o](const std::string& v) {
                    std::string error;
                    const auto keys = parse_keys(v, error);
                    // Keys are added after those already there, so a repeated --keys extends the
                    // list. A bad list adds none of its keys, not even the good ones before the
                    // fault.
                    if (keys) o.keys.insert(o.keys.end(), keys->begin(), keys->end());
                    return error;
                  }),
      cli::text("--trace", "FILE", "one JSON object a line for what the machine saw", o.trace_file),
      cli::text("--opl-log", "FILE",
                "one line a chip register write: SAMPLE REG VALUE (the sample from boot in decimal, the register and "
                "its value in hex)",
                o.opl_log_file),
      cli::text("--record", "DIR", "PNG frames whenever the picture changes, and the sound as WAV", o.host.record_dir),
      cli::seconds("--until", "SECONDS", "stop after this much machine time (exit status 3)", kMachineTime,
                   [&o](double s) { o.until_seconds = s; }),
  };
}

std::vector<cli::Option> export_options(Options& o, ExportWords& e) {
  return {
      cli::text(
          "--export", "FILE",
          "run headless into one video file: " + host::every_export_format(", ") + ", with a chapter for every song",
          [&e](const std::string& v) { e.file = v; }, false),
      cli::with_default(cli::custom("--fps", "RATE", "the video's frames a second",
                                    [&e](const std::string& v) {
                                      e.rate = host::parse_frame_rate(v);
                                      return e.rate
                                                 ? std::string()
                                                 : "bad value \"" + v + "\"; give 1 to 240, or 23.976, 29.97 or 59.94";
                                    }),
                        "59.94, as the VGA; e.g. 30"),
      cli::choice("--audio", "",
                  "the video's sound where the file takes more than one (" + host::export_sound_choices() + ")",
                  host::export_sound_names(), [&e](const std::string& v) { e.audio = v; }),
      cli::with_default(
          cli::seconds("--title-seconds", "S", "without --keys, leave the title screen S seconds after the greeting",
                       kMachineTime, [&e](double s) { e.title_seconds = s; }),
          "4"),
      cli::flag("--quiet", "no line on the terminal as each song starts and the show ends, nor the export's progress",
                o.quiet),
  };
}

std::vector<cli::Option> machine_options(machine::Settings& s) {
  // A fresh Settings gives the defaults shown in the help, so the text follows the real ones
  // whatever the Settings being filled holds.
  const machine::Settings defaults;
  return {
      cli::flag("--no-fm-driver", "boot without the resident FM music driver", [&s] { s.fm_driver = false; }),
      cli::flag("--no-speech-driver", "boot without the resident speech driver", [&s] { s.speech_driver = false; }),
      cli::choice("--opl", "", opl_help(), opl_names(), [&s](const std::string& v) { s.opl = v; }),
      cli::choice("--cpu", "", "the processor", {"286", "386", "486"},
                  [&s](const std::string& v) { s.processor_class = std::stoi(v); }),
      cli::flag("--no-vga", "no SVGA card", [&s] { s.vga_present = false; }),
      cli::with_default(cli::whole("--vram", "KIB", "video memory", s.video_memory_kib, 0, 32767),
                        std::to_string(defaults.video_memory_kib)),
      cli::with_default(cli::whole("--dos-memory", "KIB", "conventional memory", s.dos_memory_kib, 64, 640),
                        std::to_string(defaults.dos_memory_kib)),
  };
}

std::vector<cli::Option> window_options(Options& o) {
  return {
      cli::whole("--scale", "N",
                 "window scale factor (default: the largest that fits); with --export the video is 640x480 times N "
                 "(1 to " +
                     std::to_string(host::kMaxExportScale) + ", default 1)",
                 o.host.scale, 1, 16),
      cli::flag("--fullscreen", "start in full screen (Alt+Enter toggles)", o.host.fullscreen),
      cli::with_default(cli::whole("--jobs", "N", "with --export or --record, render the FM chip's sound on N threads",
                                   o.jobs, 1, kMaxJobs),
                        "one a core; 1: on the machine's own thread"),
  };
}

// Both arguments must live as long as the command returned, because its options write through
// references to them.
cli::Command table(Options& o, ExportWords& e) {
  cli::Command c;
  c.name = "tambrix";
  c.summary = "play a musical slide show of pictures and FM songs";
  c.synopsis = "[options] [FOLDER]";
  c.description = {
      "Plays the musical slide show in FOLDER (default: the current folder when it holds a show, else the demo "
      "show that comes with tambrix)."};
  for (auto group : {run_options(o), export_options(o, e), machine_options(o.settings), window_options(o)}) {
    c.options.insert(c.options.end(), group.begin(), group.end());
  }
  c.operands = {0, 1, "only one FOLDER may be given"};
  c.notes = {{"Keys",
              "any key leaves the title screen; then space skips a song, p pauses, c continues, s or esc ends the "
              "show."}};
  c.exit_statuses = {
      {"0", "normal end"},
      {"1", "the show ended on a failure"},
      {"2", "bad option (or a --trace, --opl-log, --record or --export that cannot be written at the start)"},
      {"3", "--until reached"},
      {"4",
       "the recording, the trace, the register log or the video could not be written while the show ran (a full "
       "disk)"},
  };
  c.files = {
      {"FOLDER/GIF.TXT, FOLDER/DIR.TXT", "the show's picture and song lists (tambrix-make writes them)"},
      {"/usr/share/tambrix/demo", "the demo show (../share/tambrix/demo beside the program)"},
      {"/usr/bin/tambrix-export", "the video export, which --export runs (beside the program)"},
  };
  c.examples = {
      {"tambrix", "the demo show in a window"},
      {"tambrix MYSHOW --fullscreen", "a show made by tambrix-make, full screen"},
      {"tambrix --export show.mp4 MYSHOW", "the show as one video file"},
      {"tambrix --headless --record DIR --keys 0:space MYSHOW", "PNG frames and a WAV"},
  };
  c.see_also = {"tambrix-make", "tambrix-lists", "tambrix-midi2cmf", "tambrix-cmf-info"};
  return c;
}

// --export and what goes with it, checked against the rest of the line;
// gives the fault, or nothing.
std::string finish_export_options(Options& o, const ExportWords& w) {
  // The caller has made sure that a file was named. The options are gathered in a local and moved
  // into place at the very end, so a fault on the way leaves export_video and headless as they
  // were.
  host::ExportOptions e;
  e.file = *w.file;
  e.quiet = o.quiet;
  if (w.audio) e.audio = *w.audio;
  if (w.rate) e.rate = *w.rate;
  if (o.host.record_dir) return "--export and --record cannot go together";
  if (o.host.fullscreen) return "--fullscreen is for the window; --export opens none";
  // The table lets --scale go up to 16 for the window, so the export's own limit has to be tested
  // here, once it is known that there is an export.
  if (o.host.scale > host::kMaxExportScale)
    return "--scale: at most " + std::to_string(host::kMaxExportScale) + " with --export";
  // Zero stands for no --scale given: the window then picks its own size, while the video is made
  // at 1, which is 640x480.
  e.scale = o.host.scale > 0 ? o.host.scale : 1;
  if (!o.keys.empty() && w.title_seconds)
    return "--title-seconds is for a show without --keys; give the key that leaves the title screen in --keys";
  // With scripted keys the title time stays unset, as the keys decide when the title screen ends.
  // Without them, a plain --export gets 4 seconds and --title-seconds 10 gets 10.
  if (o.keys.empty()) e.title_seconds = w.title_seconds.value_or(kDefaultTitleSeconds);
  o.headless = true;
  o.export_video = std::move(e);
  return "";
}

// What the options ask of one another; gives the fault, or nothing.
std::string check_together(Options& o, const ExportWords& e) {
  // The option accepts nothing below 1, so a value above 0 means that --jobs was given.
  if (o.jobs > 0 && !e.file && !o.host.record_dir) return "--jobs goes with --export or --record";
  if (!e.file) {
    // Only the first one found is named: --fps and --audio together without --export complain of
    // --fps.
    const char* alone = e.rate ? "--fps" : e.audio ? "--audio" : e.title_seconds ? "--title-seconds" : nullptr;
    return alone != nullptr ? std::string(alone) + " goes with --export" : "";
  }
  return finish_export_options(o, e);
}

}  // namespace

std::optional<std::vector<ScriptedKey>> parse_keys(const std::string& list, std::string& error) {
  std::vector<ScriptedKey> keys;
  std::size_t start = 0;
  // The last item has no comma after it, so the end of the list stands in for one. For "0:space",
  // comma becomes 7 and start 8, which is past the size and ends the loop.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    // Empty items are passed over, so "0:space,,12.5:p," gives two keys, and an empty list gives
    // an empty vector rather than a fault.
    if (item.empty()) {
      if (comma == list.size()) break;
      continue;
    }
    // The split is at the first colon, so whatever follows it, further colons included, is looked
    // up as the key's name.
    const auto colon = item.find(':');
    double at = 0;
    if (colon == std::string::npos || !cli::parse_seconds(item.substr(0, colon), kMaxSeconds, at)) {
      error = "bad key \"" + item + "\": expected TIME:KEY";
      return std::nullopt;
    }
    const auto code = machine::Keyboard::from_name(item.substr(colon + 1));
    if (!code) {
      error = "unknown key name \"" + item.substr(colon + 1) + "\"";
      return std::nullopt;
    }
    // Keys keep the order of the list; they are not sorted by time here.
    keys.push_back({at, *code});
  }
  return keys;
}

cli::Command show_command(const std::string& version_name) {
  // The usage and the page read the table's words alone; what its options
  // would set is thrown away.
  static Options unused;
  // Both are static because the command returned still refers to them after this function has
  // ended.
  static ExportWords unused_export;
  cli::Command c = table(unused, unused_export);
  // The version name is set only where it differs from the command's own, as for the export's
  // binary.
  if (version_name != c.name) c.version_name = version_name;
  return c;
}

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  ExportWords e;
  // The table is a temporary bound to this line's options and is gone after the parse, so no
  // reference into them is left when the line is returned.
  line.parsed = cli::parse(table(line.options, e), args);
  Options& o = line.options;
  // A line that asks for something other than a run skips these checks, so options that clash
  // cannot spoil its answer.
  if (line.parsed.ok() && line.parsed.ask == cli::Parsed::Ask::run) {
    if (!line.parsed.operands.empty()) {
      o.settings.folder = line.parsed.operands.front();
      // Noted apart from the path, so that a folder named outright is never swapped for the demo
      // show.
      o.folder_given = true;
    }
    line.parsed.fault = check_together(o, e);
  }
  return line;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  CommandLine line = read_command_line(args);
  if (!line.parsed.ok()) {
    error = line.parsed.fault;
    return std::nullopt;
  }
  // Such a line parses well but has no show to run, so it is reported as an error too. The error
  // string is left untouched on success.
  if (line.parsed.ask != cli::Parsed::Ask::run) {
    error = "the command line asks for no show";
    return std::nullopt;
  }
  return std::move(line.options);
}

}  // namespace app
