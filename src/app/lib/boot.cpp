#include "app/lib/boot.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/lib/folder_advice.h"
#include "app/lib/installed_files.h"
#include "app/lib/options.h"
#include "app/lib/show_plan.h"
#include "cli/answer.h"
#include "format/register_log/opl_register_log.h"
#include "host/host_table.h"
#include "host/now_playing.h"
#include "host/record/recorder.h"
#include "machine/fmdrv/fm_score.h"
#include "machine/fmdrv/opl_chip.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "program/show/run_show.h"

namespace app {

namespace {

// A word as a shell reads it back: as it is where it holds nothing the
// shell would take apart, else in single quotes.
std::string shell_word(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-+=.,/:@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The cores this process may run on.
int cores_available() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs the export's binary in this process's place with the same words;
// returns only when it cannot be run.
int hand_over_export(const std::vector<std::string>& args) {
  const auto folder = binary_folder();
  const std::filesystem::path binary = folder.value_or(std::filesystem::path()) / kExportBinary;
  std::vector<std::string> words{binary.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  if (folder) ::execv(binary.c_str(), argv.data());
  std::fprintf(stderr, "tambrix: cannot export: %s cannot be run: %s\n", binary.c_str(),
               std::strerror(folder ? errno : ENOENT));
  return static_cast<int>(machine::ExitStatus::bad_option);
}

constexpr int kBadOption = static_cast<int>(machine::ExitStatus::bad_option);
static_assert(kBadOption == cli::kUsageStatus, "a bad option ends every program alike");
constexpr int kFatal = static_cast<int>(machine::ExitStatus::fatal);

// The folder the show plays: the one named, else the current folder when it
// holds a show, else the demo show. An exit status when it cannot be played.
std::optional<int> choose_folder(Options& o, bool hands_over) {
  if (!o.folder_given && !holds_show_lists(o.settings.folder)) {
    if (const auto demo = demo_show_folder()) {
      o.settings.folder = *demo;
      // Said once: by the export's binary where this one hands over to it.
      if (!o.quiet && !hands_over)
        std::printf("Playing the demo show in %s (name a show folder to play your own)\n", demo->c_str());
    }
  }
  std::error_code ec;
  if (!std::filesystem::exists(o.settings.folder, ec)) {
    std::fprintf(stderr, "tambrix: %s does not exist\n", o.settings.folder.c_str());
    return kBadOption;
  }
  if (!std::filesystem::is_directory(o.settings.folder, ec)) {
    // A song or a picture given alone: the show plays folders that
    // tambrix-make makes of such files.
    const std::string name = o.settings.folder.string();
    const std::string quoted = shell_word(name);
    std::fprintf(stderr,
                 "tambrix: %s is not a folder; tambrix plays a show folder. To make one of pictures and songs "
                 "(MIDI or CMF): tambrix-make %s MYSHOW, then tambrix MYSHOW\n",
                 name.c_str(), quoted.c_str());
    return kBadOption;
  }
  return std::nullopt;
}

// Where the machine runs faster than real time into a file, its FM chip
// is rendered on threads of its own (--jobs), noted in `score`; in a window,
// with the sound device.
host::ChipThreads choose_chip_threads(const Options& o, machine::fmdrv::FmScore& score) {
  host::ChipThreads chip{nullptr, o.jobs > 0 ? o.jobs : cores_available(), o.settings.opl};
  const machine::fmdrv::OplEmulator* emulator = o.settings.opl.empty()
                                                    ? &machine::fmdrv::opl_emulators().front()
                                                    : machine::fmdrv::find_opl_emulator(o.settings.opl);
  if ((o.export_video || (o.host.record_dir && o.headless)) && o.settings.fm_driver && chip.threads > 1 &&
      emulator != nullptr && emulator->renders_in_parts) {
    chip.score = &score;
  }
  return chip;
}

// The machine of the options, or nothing with `status` set when it cannot
// boot.
std::unique_ptr<machine::Machine> build_machine(const Options& o, register_log::OplLogFile* opl_log,
                                                machine::fmdrv::FmScore* fm_score, int& status) {
  try {
    return std::make_unique<machine::Machine>(o.settings, opl_log, fm_score);
  } catch (const machine::runtime::ProgramTooBig&) {
    std::puts("Program too big to fit in memory");
  } catch (const machine::MachineFault& fault) {
    std::fprintf(stderr, "tambrix: machine fault: %s\n", fault.what());
  }
  status = kFatal;
  return nullptr;
}

// The machine set up as the options say before the show starts: its trace,
// its keys, its time limit. An exit status when an output cannot be written.
std::optional<int> set_up_machine(const Options& o, machine::Pc& pc) {
  if (o.trace_file && !pc.trace().open(*o.trace_file)) {
    std::fprintf(stderr, "tambrix: cannot write the trace %s: %s\n", o.trace_file->c_str(), std::strerror(errno));
    return kBadOption;
  }
  if (std::string why; o.host.record_dir && !host::Recorder::can_record_into(*o.host.record_dir, why)) {
    std::fprintf(stderr, "tambrix: cannot record: %s\n", why.c_str());
    return kBadOption;
  }
  for (const ScriptedKey& k : o.keys) pc.keyboard().schedule(machine::seconds_to_ticks(k.seconds), k.key);
  pc.keyboard().deliver_due(pc.timeline().now());
  if (o.until_seconds) pc.set_time_limit(machine::seconds_to_ticks(*o.until_seconds));
  pc.trace().event("mode", {machine::Trace::number("mode", pc.vga().mode)});
  return std::nullopt;
}

// The host of the table that the options choose: the export's when they
// ask for a video, else the window or headless; nothing when the export
// cannot start.
std::unique_ptr<host::Host> make_host(Options& o, machine::Pc& pc, ExportHostMaker make_export) {
  if (o.export_video) o.export_video->plan = plan_songs(pc.dos().drive());
  const host::HostRequest request{o.host, o.headless, o.export_video ? &*o.export_video : nullptr, make_export};
  std::string why;
  auto host = host::make_host(request, why);
  if (!host && o.export_video) {
    std::fprintf(stderr, "tambrix: cannot export to %s: %s\n", o.export_video->file.c_str(), why.c_str());
  } else if (!host) {
    std::fprintf(stderr, "tambrix: %s\n", why.c_str());
  }
  return host;
}

}  // namespace

int run_tambrix(const std::vector<std::string>& args, ExportHostMaker make_export) {
  // Standard output into a pipe that was closed (`tambrix | head -1`) is a
  // console nobody reads, not a reason for the show to die.
  std::signal(SIGPIPE, SIG_IGN);
  CommandLine line = read_command_line(args);
  if (const auto status = cli::answer(show_command(make_export != nullptr ? kExportBinary : "tambrix"), line.parsed,
                                      std::cout, std::cerr)) {
    return *status;
  }
  Options& o = line.options;
  const bool hands_over = o.export_video && make_export == nullptr;
  if (const auto status = choose_folder(o, hands_over)) return *status;
  if (hands_over) return hand_over_export(args);

  // Open before the machine is built: the FM driver sets its chip up as it
  // loads, and those writes belong in the log too.
  register_log::OplLogFile opl_log;
  if (o.opl_log_file && !opl_log.open(*o.opl_log_file)) {
    std::fprintf(stderr, "tambrix: cannot write the register log %s\n", o.opl_log_file->c_str());
    return kBadOption;
  }
  machine::fmdrv::FmScore fm_score;
  const host::ChipThreads chip = choose_chip_threads(o, fm_score);
  o.host.chip = chip;
  if (o.export_video) o.export_video->chip = chip;

  int boot_status = 0;
  std::unique_ptr<machine::Machine> built =
      build_machine(o, o.opl_log_file ? &opl_log : nullptr, chip.score, boot_status);
  if (!built) return boot_status;
  machine::Machine& m = *built;
  machine::Pc& pc = m.pc();
  if (const auto status = set_up_machine(o, pc)) return *status;

  // The host's account of the show: the window's title, the terminal's
  // lines (the export's progress says what plays instead), and advice on a
  // folder that lacks what the show reads.
  const bool lines = !o.quiet && !o.export_video;
  auto playing = std::make_shared<host::NowPlaying>(static_cast<int>(listed_song_files(pc.dos().drive()).size()),
                                                    lines ? stdout : nullptr);
  FolderAdvice advice;
  pc.trace().watch([playing, &advice](std::string_view ev, std::span<const machine::Trace::Field> fields) {
    playing->see(ev, fields);
    advice.see(ev, fields);
  });
  o.host.window_title = [playing] { return playing->window_title(); };

  std::unique_ptr<host::Host> host = make_host(o, pc, make_export);
  if (!host) return kBadOption;
  machine::ExitStatus status = host->run(m, run_show);
  // The driver writes no more once the machine has gone (after its host,
  // as ever); a log cut short must not pass for a whole one, nor a trace.
  host.reset();
  advice.advise(o.settings.folder.string(), pc.dos().drive(), status, stderr);
  if (!pc.trace().close()) status = machine::with_output_failure(status);
  built.reset();
  if (o.opl_log_file && !opl_log.close()) {
    std::fprintf(stderr, "tambrix: the register log %s could not be written whole\n", o.opl_log_file->c_str());
    status = machine::with_output_failure(status);
  }
  return static_cast<int>(status);
}

}  // namespace app
