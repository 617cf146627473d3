#include "convert/midi/midi2cmf_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "files/read_file.h"
#include "files/safe_file.h"
#include "files/shown_name.h"

namespace convert::midi {
namespace {

constexpr const char* kUsage =
    "usage: tambrix-midi2cmf [options] IN.mid [OUT.CMF]\n"
    "Turns a Standard MIDI File (format 0 or 1: .mid, .midi, .kar) into a CMF song for the show.\n"
    "OUT.CMF defaults to IN's name with the extension .CMF, beside it. OUT may be a new name or a\n"
    "regular file, which it replaces; a folder, a device, a FIFO, a socket or a link at OUT is refused\n"
    "(a link is never followed). IN is read only when it is a regular file of at most 16 MiB.\n"
    "  --title TEXT        the song's title (default: the first track's name, else the file name)\n"
    "  --composer TEXT     the composer (default: the file's copyright notice)\n"
    "  --max-seconds S     cut the song at the last bar line before S seconds\n"
    "  --fit               when the song is too large for the show, cut it at the bar line\n"
    "                      that gives the longest song that fits\n"
    "  --drums MODE        melodic (default): the bank's drum sounds on voices of their own;\n"
    "                      rhythm: the chip's five rhythm drums, six voices for the rest\n"
    "  --bank FILE         another GENMIDI bank (a lump, or a WAD that holds one)\n"
    "  --json              the report as one JSON object\n"
    "  --help, --version\n"
    "\n"
    "Exit status:\n"
    "  0  converted\n"
    "  1  the MIDI file could not be read or converted, or the CMF file written\n"
    "  2  bad usage\n"
    "\n"
    "Files:\n"
    "  /usr/share/tambrix/GENMIDI.op2  the instrument bank (Freedoom's GENMIDI; ../share/tambrix\n"
    "                                  beside the program)\n"
    "\n"
    "Examples:\n"
    "  tambrix-midi2cmf --fit song.mid SONG.CMF   convert, cut to fit the show where too long\n";

// The largest MIDI file read: a song the show can hold comes from a file
// far smaller (the largest of Freedoom's is under 100 KiB).
constexpr std::uintmax_t kMaxMidiBytes = 16u << 20;

struct Options {
  ConvertOptions convert;
  std::optional<std::filesystem::path> bank;
  std::filesystem::path in, out;
  bool json = false;
};

int usage_error(std::ostream& err, const std::string& message) {
  err << "tambrix-midi2cmf: " << message << "\n" << kUsage;
  return 2;
}

std::optional<double> seconds_of(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0' || !(value > 0) || value > 1e7) return std::nullopt;
  return value;
}

// The MIDI file's bytes; empty, with the cause, when it is no file to read
// (a folder, a FIFO or a device, which could block or never end) or too
// large to be a song.
std::optional<std::vector<std::uint8_t>> read_midi(const std::filesystem::path& path, std::string& cause) {
  files::NotRead why;
  const std::optional<std::string> bytes = files::read_regular_file(path, kMaxMidiBytes, cause, true, &why);
  if (!bytes) {
    switch (why.kind) {
      case files::NotRead::folder:
        cause = "a folder, not a MIDI file";
        break;
      case files::NotRead::fifo:
        cause = "a FIFO, not a file; give the MIDI file itself";
        break;
      case files::NotRead::device:
        cause = "a device, not a MIDI file";
        break;
      case files::NotRead::too_large:
        cause = "too large for a MIDI song (" + std::to_string(why.size) + " bytes; at most 16 MiB are read)";
        break;
      case files::NotRead::failed:
        cause = "cannot read it: " + cause;
        break;
      case files::NotRead::unopened:
      case files::NotRead::link:
        break;
    }
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

int run_midi2cmf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    } else if (arg == "--version") {
      out << "tambrix-midi2cmf " TAMBRIX_VERSION "\n";
      return 0;
    } else if (arg == "--title" || arg == "--composer" || arg == "--max-seconds" || arg == "--drums" ||
               arg == "--bank") {
      const std::optional<std::string> v = value();
      if (!v) return usage_error(err, arg + " needs a value");
      if (arg == "--title") o.convert.title = *v;
      if (arg == "--composer") o.convert.composer = *v;
      if (arg == "--bank") o.bank = *v;
      if (arg == "--max-seconds") {
        o.convert.max_seconds = seconds_of(*v);
        if (!o.convert.max_seconds)
          return usage_error(err, "--max-seconds takes a number of seconds above 0, not " + *v);
      }
      if (arg == "--drums") {
        if (*v == "melodic") {
          o.convert.drums = DrumMode::melodic;
        } else if (*v == "rhythm") {
          o.convert.drums = DrumMode::rhythm;
        } else {
          return usage_error(err, "--drums takes melodic or rhythm, not " + *v);
        }
      }
    } else if (arg == "--fit") {
      o.convert.fit = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error(err, "unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2)
    return usage_error(err, "give one MIDI file and at most one CMF file");
  o.in = positional[0];
  o.out = positional.size() == 2 ? std::filesystem::path(positional[1])
                                 : std::filesystem::path(o.in).replace_extension(".CMF");

  const std::string name = files::shown_name(o.in.string());
  auto fail = [&](const std::string& cause) {
    const ConvertResult failed{std::nullopt, cause};
    if (o.json) {
      out << report_json(name, failed) << "\n";
    } else {
      err << report_line(name, failed) << "\n";
    }
    return 1;
  };

  const std::filesystem::path bank_path = o.bank ? *o.bank : convert::bank::default_bank_path();
  const convert::bank::BankResult bank = convert::bank::load_bank_file(bank_path);
  if (!bank.bank) {
    return fail(bank.error + (o.bank ? "" : " (the bank that comes with the program: build it, or give --bank FILE)"));
  }

  std::string cause;
  const std::optional<std::vector<std::uint8_t>> midi = read_midi(o.in, cause);
  if (!midi) return fail(cause);
  std::error_code ec;
  if (std::filesystem::equivalent(o.in, o.out, ec)) return fail("the CMF file would overwrite the MIDI file");
  // Refused before the work, and looked at again when the song is renamed
  // into place.
  if (const std::string refusal = files::refusal_to_replace(o.out); !refusal.empty()) return fail(refusal);

  const ConvertResult result = convert_midi(*midi, o.in.filename().string(), *bank.bank, o.convert);
  if (!result.ok()) return fail(result.error);

  const std::vector<std::uint8_t>& cmf = result.song->cmf;
  const std::string error =
      files::write_file(o.out, std::string_view(reinterpret_cast<const char*>(cmf.data()), cmf.size()));
  if (!error.empty()) return fail(error);
  if (o.json) {
    out << report_json(name, result) << "\n";
  } else {
    out << report_line(name, result) << " -> " << files::shown_name(o.out.string()) << "\n";
  }
  return 0;
}

}  // namespace convert::midi
