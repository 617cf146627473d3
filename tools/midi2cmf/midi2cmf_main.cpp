// tambrix-midi2cmf [options] IN.mid [OUT.CMF]: turns a Standard MIDI File
// into a CMF song for the show and says in one line what it had to change.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"

namespace {

constexpr const char* kUsage =
    "usage: tambrix-midi2cmf [options] IN.mid [OUT.CMF]\n"
    "Turns a Standard MIDI File (format 0 or 1: .mid, .midi, .kar) into a CMF song for the show.\n"
    "OUT.CMF defaults to IN's name with the extension .CMF, beside it.\n"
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

// A MIDI file larger than this is not one.
constexpr std::uintmax_t kMaxMidiBytes = 64u << 20;

struct Options {
  convert::midi::ConvertOptions convert;
  std::optional<std::filesystem::path> bank;
  std::filesystem::path in, out;
  bool json = false;
};

int usage_error(const std::string& message) {
  std::cerr << "tambrix-midi2cmf: " << message << "\n" << kUsage;
  return 2;
}

std::optional<double> seconds_of(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0' || !(value > 0) || value > 1e7) return std::nullopt;
  return value;
}

// Writes under a temporary name in the same folder, then renames, so that a
// failure leaves nothing half-written.
bool write_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = std::strerror(written ? errno : saved);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::permissions(temporary, std::filesystem::perms(0644), ec);
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "tambrix-midi2cmf " TAMBRIX_VERSION "\n";
      return 0;
    } else if (arg == "--title" || arg == "--composer" || arg == "--max-seconds" || arg == "--drums" ||
               arg == "--bank") {
      const std::optional<std::string> v = value();
      if (!v) return usage_error(arg + " needs a value");
      if (arg == "--title") o.convert.title = *v;
      if (arg == "--composer") o.convert.composer = *v;
      if (arg == "--bank") o.bank = *v;
      if (arg == "--max-seconds") {
        o.convert.max_seconds = seconds_of(*v);
        if (!o.convert.max_seconds) return usage_error("--max-seconds takes a number of seconds above 0, not " + *v);
      }
      if (arg == "--drums") {
        if (*v == "melodic") {
          o.convert.drums = convert::midi::DrumMode::melodic;
        } else if (*v == "rhythm") {
          o.convert.drums = convert::midi::DrumMode::rhythm;
        } else {
          return usage_error("--drums takes melodic or rhythm, not " + *v);
        }
      }
    } else if (arg == "--fit") {
      o.convert.fit = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) return usage_error("give one MIDI file and at most one CMF file");
  o.in = positional[0];
  o.out = positional.size() == 2 ? std::filesystem::path(positional[1])
                                 : std::filesystem::path(o.in).replace_extension(".CMF");

  const std::string name = o.in.string();
  auto fail = [&](const std::string& cause) {
    const convert::midi::ConvertResult failed{std::nullopt, cause};
    if (o.json) {
      std::cout << convert::midi::report_json(name, failed) << "\n";
    } else {
      std::cerr << convert::midi::report_line(name, failed) << "\n";
    }
    return 1;
  };

  const std::filesystem::path bank_path = o.bank ? *o.bank : convert::bank::default_bank_path();
  const convert::bank::BankResult bank = convert::bank::load_bank_file(bank_path);
  if (!bank.bank) {
    return fail(bank.error + (o.bank ? "" : " (the bank that comes with the program: build it, or give --bank FILE)"));
  }

  std::error_code ec;
  if (std::filesystem::is_directory(o.in, ec)) return fail("a folder, not a MIDI file");
  const std::uintmax_t size = std::filesystem::file_size(o.in, ec);
  if (ec) return fail(ec.message());
  if (size > kMaxMidiBytes) return fail("too large for a MIDI file (" + std::to_string(size) + " bytes)");
  std::ifstream in(o.in, std::ios::binary);
  if (!in) return fail("cannot open it");
  const std::vector<std::uint8_t> midi{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return fail("cannot read it");
  if (std::filesystem::equivalent(o.in, o.out, ec)) return fail("the CMF file would overwrite the MIDI file");

  const convert::midi::ConvertResult result =
      convert::midi::convert_midi(midi, o.in.filename().string(), *bank.bank, o.convert);
  if (!result.ok()) return fail(result.error);

  std::string error;
  if (!write_whole(o.out, result.song->cmf, error)) return fail("cannot write " + o.out.string() + ": " + error);
  if (o.json) {
    std::cout << convert::midi::report_json(name, result) << "\n";
  } else {
    std::cout << convert::midi::report_line(name, result) << " -> " << o.out.string() << "\n";
  }
  return 0;
}
