#include "app/lib/options.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "machine/fmdrv/opl_chip.h"

namespace app {

namespace {

// "nuked or woody", "a, b or c": the emulators a user may choose.
std::string opl_choices() {
  const auto emulators = machine::fmdrv::opl_emulators();
  std::string out;
  for (std::size_t i = 0; i < emulators.size(); ++i) {
    if (i > 0) out += i + 1 == emulators.size() ? " or " : ", ";
    out += emulators[i].name;
  }
  return out;
}

// "  --opl nuked|woody     the OPL chip emulator (nuked: accurate, woody: fast)"
std::string opl_usage_line() {
  std::string names, descriptions;
  for (const auto& e : machine::fmdrv::opl_emulators()) {
    if (!names.empty()) {
      names += "|";
      descriptions += ", ";
    }
    names += e.name;
    descriptions += std::string(e.name) + ": " + e.description;
  }
  std::string option = "  --opl " + names;
  option.resize(std::max<std::size_t>(option.size() + 1, 24), ' ');
  return option + "the OPL chip emulator (" + descriptions + ")\n";
}

// The longest machine time an option may name: about 31 years, far from
// where machine ticks and sample counts would overflow.
constexpr double kMaxSeconds = 1e9;

// Seconds as plain decimal digits with an optional fraction ("12", "12.5",
// ".5"): no sign, exponent, hex, infinity or NaN.
bool parse_seconds(const std::string& s, double& out) {
  bool digits = false, point = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return ec == std::errc() && p == s.data() + s.size() && out <= kMaxSeconds;
}

bool parse_int(const std::string& s, int& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// --export and what goes with it: checked against the rest of the line.
bool finish_export_options(Options& o, const std::string& file, const std::optional<std::string>& fps,
                           const std::optional<std::string>& audio, const std::optional<double>& title_seconds,
                           std::string& error) {
  host::ExportOptions e;
  e.file = file;
  e.quiet = o.quiet;
  if (audio) e.audio = *audio;
  if (fps) {
    const auto rate = host::parse_frame_rate(*fps);
    if (!rate) {
      error = "--fps: bad value \"" + *fps + "\"; give 1 to 240, or 23.976, 29.97 or 59.94";
      return false;
    }
    e.rate = *rate;
  }
  if (o.host.record_dir) {
    error = "--export and --record cannot go together";
    return false;
  }
  if (o.host.fullscreen) {
    error = "--fullscreen is for the window; --export opens none";
    return false;
  }
  if (o.host.scale > host::kMaxExportScale) {
    error = "--scale: at most " + std::to_string(host::kMaxExportScale) + " with --export";
    return false;
  }
  e.scale = o.host.scale > 0 ? o.host.scale : 1;
  if (!o.keys.empty() && title_seconds) {
    error = "--title-seconds is for a show without --keys; give the key that leaves the title screen in --keys";
    return false;
  }
  constexpr double kDefaultTitleSeconds = 4;
  if (o.keys.empty()) e.title_seconds = title_seconds.value_or(kDefaultTitleSeconds);
  o.headless = true;
  o.export_video = std::move(e);
  return true;
}

}  // namespace

std::string usage() {
  return "usage: tambrix [options] [FOLDER]\n"
         "Plays the musical slide show in FOLDER (default: the current folder when it holds a show,\n"
         "else the demo show that comes with tambrix).\n\n"
         "  --headless            no window and no sound device; machine time runs as fast as it can\n"
         "  --keys LIST           keystrokes at machine times, e.g. 0:space,12.5:p,14:c,30:esc\n"
         "                        (space, esc, enter, tab, letters, digits, f1..f12, up/down/left/right)\n"
         "  --trace FILE          one JSON object a line for what the machine saw\n"
         "  --opl-log FILE        one line a chip register write: SAMPLE REG VALUE (the sample from boot\n"
         "                        in decimal, the register and its value in hex)\n"
         "  --record DIR          PNG frames whenever the picture changes, and the sound as WAV\n"
         "  --until SECONDS       stop after this much machine time (exit status 3)\n"
         "  --export FILE         run headless into one video file: .mp4 (H.264, AAC), .mkv (H.264, FLAC\n"
         "                        or AAC) or .webm (VP9, Opus), with a chapter for every song\n"
         "  --fps RATE            the video's frames a second (default 59.94, as the VGA; e.g. 30)\n"
         "  --audio aac|flac|opus the video's sound where the file takes more than one (.mkv: flac or aac)\n"
         "  --title-seconds S     without --keys, leave the title screen S seconds after the greeting\n"
         "                        (default 4)\n"
         "  --quiet               no line on the terminal as each song starts and the show ends, nor\n"
         "                        the export's progress\n"
         "  --no-fm-driver        boot without the resident FM music driver\n"
         "  --no-speech-driver    boot without the resident speech driver\n" +
         opl_usage_line() +
         "  --cpu 286|386|486     the processor\n"
         "  --no-vga              no SVGA card\n"
         "  --vram KIB            video memory (default 1024)\n"
         "  --dos-memory KIB      conventional memory (default 640)\n"
         "  --scale N             window scale factor (default: the largest that fits); with --export\n"
         "                        the video is 640x480 times N (1 to 4, default 1)\n"
         "  --fullscreen          start in full screen (Alt+Enter toggles)\n"
         "  --jobs N              with --export or --record, render the FM chip's sound on N threads\n"
         "                        (default: one a core; 1: on the machine's own thread)\n"
         "  --help, --version\n\n"
         "Keys: any key leaves the title screen; then space skips a song, p pauses, c continues, s or\n"
         "esc ends the show.\n\n"
         "Exit status:\n"
         "  0  normal end\n"
         "  1  the show ended on a failure\n"
         "  2  bad option (or a --trace, --opl-log, --record or --export that cannot be written at the\n"
         "     start)\n"
         "  3  --until reached\n"
         "  4  the recording, the trace, the register log or the video could not be written while the\n"
         "     show ran (a full disk)\n\n"
         "Files:\n"
         "  FOLDER/GIF.TXT, FOLDER/DIR.TXT  the show's picture and song lists (tambrix-make writes them)\n"
         "  /usr/share/tambrix/demo        the demo show (../share/tambrix/demo beside the program)\n"
         "  /usr/bin/tambrix-export        the video export, which --export runs (beside the program)\n\n"
         "Examples:\n"
         "  tambrix                                  the demo show in a window\n"
         "  tambrix MYSHOW --fullscreen              a show made by tambrix-make, full screen\n"
         "  tambrix --export show.mp4 MYSHOW         the show as one video file\n"
         "  tambrix --headless --record DIR --keys 0:space MYSHOW   PNG frames and a WAV\n";
}

std::optional<std::vector<ScriptedKey>> parse_keys(const std::string& list, std::string& error) {
  std::vector<ScriptedKey> keys;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) {
      if (comma == list.size()) break;
      continue;
    }
    const auto colon = item.find(':');
    double at = 0;
    if (colon == std::string::npos || !parse_seconds(item.substr(0, colon), at)) {
      error = "bad key \"" + item + "\": expected TIME:KEY";
      return std::nullopt;
    }
    const auto code = machine::Keyboard::from_name(item.substr(colon + 1));
    if (!code) {
      error = "unknown key name \"" + item.substr(colon + 1) + "\"";
      return std::nullopt;
    }
    keys.push_back({at, *code});
  }
  return keys;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool have_folder = false;
  // What goes with --export, wherever on the line it stands.
  std::optional<std::string> export_file, fps, audio;
  std::optional<double> title_seconds;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto int_value = [&](int& out, int lo, int hi) {
      std::string v;
      if (!value(v)) return false;
      if (!parse_int(v, out) || out < lo || out > hi) {
        error = a + ": bad value \"" + v + "\"; give a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--keys") {
      if (!value(v)) return std::nullopt;
      auto keys = parse_keys(v, error);
      if (!keys) return std::nullopt;
      o.keys.insert(o.keys.end(), keys->begin(), keys->end());
    } else if (a == "--trace") {
      if (!value(v)) return std::nullopt;
      o.trace_file = v;
    } else if (a == "--opl-log") {
      if (!value(v)) return std::nullopt;
      o.opl_log_file = v;
    } else if (a == "--record") {
      if (!value(v)) return std::nullopt;
      o.host.record_dir = v;
    } else if (a == "--until") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!parse_seconds(v, s)) {
        error = "--until: bad value \"" + v + "\" (seconds, e.g. 90 or 12.5)";
        return std::nullopt;
      }
      o.until_seconds = s;
    } else if (a == "--export") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--export needs a file name";
        return std::nullopt;
      }
      export_file = v;
    } else if (a == "--fps") {
      if (!value(v)) return std::nullopt;
      fps = v;
    } else if (a == "--audio") {
      if (!value(v)) return std::nullopt;
      if (v != "aac" && v != "flac" && v != "opus") {
        error = "--audio: choose aac, flac or opus";
        return std::nullopt;
      }
      audio = v;
    } else if (a == "--title-seconds") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!parse_seconds(v, s)) {
        error = "--title-seconds: bad value \"" + v + "\" (seconds, e.g. 4 or 2.5)";
        return std::nullopt;
      }
      title_seconds = s;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--no-fm-driver") {
      o.settings.fm_driver = false;
    } else if (a == "--no-speech-driver") {
      o.settings.speech_driver = false;
    } else if (a == "--opl") {
      if (!value(v)) return std::nullopt;
      if (machine::fmdrv::find_opl_emulator(v) == nullptr) {
        error = "--opl: there is no emulator \"" + v + "\"; choose " + opl_choices();
        return std::nullopt;
      }
      o.settings.opl = v;
    } else if (a == "--cpu") {
      if (!value(v)) return std::nullopt;
      if (v != "286" && v != "386" && v != "486") {
        error = "--cpu: choose 286, 386 or 486";
        return std::nullopt;
      }
      o.settings.processor_class = std::stoi(v);
    } else if (a == "--no-vga") {
      o.settings.vga_present = false;
    } else if (a == "--vram") {
      if (!int_value(o.settings.video_memory_kib, 0, 32767)) return std::nullopt;
    } else if (a == "--dos-memory") {
      if (!int_value(o.settings.dos_memory_kib, 64, 640)) return std::nullopt;
    } else if (a == "--scale") {
      if (!int_value(o.host.scale, 1, 16)) return std::nullopt;
    } else if (a == "--jobs") {
      if (!int_value(o.jobs, 1, kMaxJobs)) return std::nullopt;
    } else if (a == "--fullscreen") {
      o.host.fullscreen = true;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (have_folder) {
      error = "only one FOLDER may be given";
      return std::nullopt;
    } else {
      o.settings.folder = a;
      have_folder = o.folder_given = true;
    }
  }
  if (o.jobs > 0 && !export_file && !o.host.record_dir) {
    error = "--jobs goes with --export or --record";
    return std::nullopt;
  }
  if (!export_file) {
    const char* alone = fps ? "--fps" : audio ? "--audio" : title_seconds ? "--title-seconds" : nullptr;
    if (alone != nullptr) {
      error = std::string(alone) + " goes with --export";
      return std::nullopt;
    }
    return o;
  }
  if (!finish_export_options(o, *export_file, fps, audio, title_seconds, error)) return std::nullopt;
  return o;
}

}  // namespace app
