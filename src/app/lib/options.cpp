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

namespace {

// The words of a command line, read one option at a time; the first fault
// is left in `error`.
class OptionWords {
 public:
  OptionWords(const std::vector<std::string>& args, std::string& error) : args_(args), error_(error) {}

  bool next() {
    if (next_ >= args_.size()) return false;
    option_ = next_++;
    return true;
  }
  const std::string& option() const { return args_[option_]; }
  std::string& error() { return error_; }

  // The word after the option.
  bool value(std::string& out) {
    if (next_ >= args_.size()) {
      error_ = option() + " needs a value";
      return false;
    }
    out = args_[next_++];
    return true;
  }
  bool int_value(int& out, int lo, int hi) {
    std::string v;
    if (!value(v)) return false;
    if (!parse_int(v, out) || out < lo || out > hi) {
      error_ = option() + ": bad value \"" + v + "\"; give a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi);
      return false;
    }
    return true;
  }
  // `examples` as the error shows them: "90 or 12.5".
  bool seconds_value(double& out, const char* examples) {
    std::string v;
    if (!value(v)) return false;
    if (!parse_seconds(v, out)) {
      error_ = option() + ": bad value \"" + v + "\" (seconds, e.g. " + examples + ")";
      return false;
    }
    return true;
  }

 private:
  const std::vector<std::string>& args_;
  std::string& error_;
  std::size_t option_ = 0, next_ = 0;
};

// Whether an option was one of a group's: not, taken, or taken with a fault.
enum class Taken { no, yes, failed };

Taken taken(bool ok) { return ok ? Taken::yes : Taken::failed; }

// What goes with --export, wherever on the line it stands.
struct ExportWords {
  std::optional<std::string> file, fps, audio;
  std::optional<double> title_seconds;
};

// The run's own options: help, the keys, what is written of it, its end,
// the threads its sound is rendered on.
Taken run_option(OptionWords& w, Options& o) {
  const std::string& a = w.option();
  std::string v;
  if (a == "--help" || a == "-h") {
    o.help = true;
  } else if (a == "--version") {
    o.version = true;
  } else if (a == "--headless") {
    o.headless = true;
  } else if (a == "--quiet") {
    o.quiet = true;
  } else if (a == "--keys") {
    if (!w.value(v)) return Taken::failed;
    auto keys = parse_keys(v, w.error());
    if (!keys) return Taken::failed;
    o.keys.insert(o.keys.end(), keys->begin(), keys->end());
  } else if (a == "--trace") {
    if (!w.value(v)) return Taken::failed;
    o.trace_file = v;
  } else if (a == "--opl-log") {
    if (!w.value(v)) return Taken::failed;
    o.opl_log_file = v;
  } else if (a == "--record") {
    if (!w.value(v)) return Taken::failed;
    o.host.record_dir = v;
  } else if (a == "--until") {
    double s = 0;
    if (!w.seconds_value(s, "90 or 12.5")) return Taken::failed;
    o.until_seconds = s;
  } else if (a == "--jobs") {
    return taken(w.int_value(o.jobs, 1, kMaxJobs));
  } else {
    return Taken::no;
  }
  return Taken::yes;
}

// The machine's set-up: its drivers, chip, processor, card and memory.
Taken machine_option(OptionWords& w, machine::Settings& settings) {
  const std::string& a = w.option();
  std::string v;
  if (a == "--no-fm-driver") {
    settings.fm_driver = false;
  } else if (a == "--no-speech-driver") {
    settings.speech_driver = false;
  } else if (a == "--no-vga") {
    settings.vga_present = false;
  } else if (a == "--opl") {
    if (!w.value(v)) return Taken::failed;
    if (machine::fmdrv::find_opl_emulator(v) == nullptr) {
      w.error() = "--opl: there is no emulator \"" + v + "\"; choose " + opl_choices();
      return Taken::failed;
    }
    settings.opl = v;
  } else if (a == "--cpu") {
    if (!w.value(v)) return Taken::failed;
    if (v != "286" && v != "386" && v != "486") {
      w.error() = "--cpu: choose 286, 386 or 486";
      return Taken::failed;
    }
    settings.processor_class = std::stoi(v);
  } else if (a == "--vram") {
    return taken(w.int_value(settings.video_memory_kib, 0, 32767));
  } else if (a == "--dos-memory") {
    return taken(w.int_value(settings.dos_memory_kib, 64, 640));
  } else {
    return Taken::no;
  }
  return Taken::yes;
}

// The window's size and the export's: each takes --scale.
Taken window_option(OptionWords& w, host::HostOptions& host) {
  const std::string& a = w.option();
  if (a == "--scale") return taken(w.int_value(host.scale, 1, 16));
  if (a == "--fullscreen") {
    host.fullscreen = true;
    return Taken::yes;
  }
  return Taken::no;
}

Taken export_option(OptionWords& w, ExportWords& e) {
  const std::string& a = w.option();
  std::string v;
  if (a == "--export") {
    if (!w.value(v)) return Taken::failed;
    if (v.empty()) {
      w.error() = "--export needs a file name";
      return Taken::failed;
    }
    e.file = v;
  } else if (a == "--fps") {
    if (!w.value(v)) return Taken::failed;
    e.fps = v;
  } else if (a == "--audio") {
    if (!w.value(v)) return Taken::failed;
    if (v != "aac" && v != "flac" && v != "opus") {
      w.error() = "--audio: choose aac, flac or opus";
      return Taken::failed;
    }
    e.audio = v;
  } else if (a == "--title-seconds") {
    double s = 0;
    if (!w.seconds_value(s, "4 or 2.5")) return Taken::failed;
    e.title_seconds = s;
  } else {
    return Taken::no;
  }
  return Taken::yes;
}

// A word that is no option: the one FOLDER.
bool folder_word(const std::string& a, Options& o, std::string& error) {
  if (!a.empty() && a[0] == '-') {
    error = "unknown option " + a;
    return false;
  }
  if (o.folder_given) {
    error = "only one FOLDER may be given";
    return false;
  }
  o.settings.folder = a;
  o.folder_given = true;
  return true;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  ExportWords e;
  OptionWords w(args, error);
  while (w.next()) {
    Taken t = run_option(w, o);
    if (t == Taken::no) t = machine_option(w, o.settings);
    if (t == Taken::no) t = window_option(w, o.host);
    if (t == Taken::no) t = export_option(w, e);
    if (t == Taken::no) t = taken(folder_word(w.option(), o, error));
    if (t == Taken::failed) return std::nullopt;
  }
  if (o.jobs > 0 && !e.file && !o.host.record_dir) {
    error = "--jobs goes with --export or --record";
    return std::nullopt;
  }
  if (!e.file) {
    const char* alone = e.fps ? "--fps" : e.audio ? "--audio" : e.title_seconds ? "--title-seconds" : nullptr;
    if (alone != nullptr) {
      error = std::string(alone) + " goes with --export";
      return std::nullopt;
    }
    return o;
  }
  if (!finish_export_options(o, *e.file, e.fps, e.audio, e.title_seconds, error)) return std::nullopt;
  return o;
}

}  // namespace app
