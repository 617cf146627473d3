#include "convert/midi/midi2cmf_command.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/option_kinds.h"
#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "files/read_file.h"
#include "files/safe_file.h"
#include "files/shown_name.h"

namespace convert::midi {
namespace {

// The largest MIDI file read: a song the show can hold comes from a file
// far smaller (the largest of Freedoom's is under 100 KiB).
constexpr std::uintmax_t kMaxMidiBytes = 16u << 20;

struct Options {
  ConvertOptions convert;
  std::optional<std::filesystem::path> bank;
  std::filesystem::path in, out;
  bool json = false;
};

// The longest song --max-seconds may name: some 16 weeks, far beyond any
// song the show can hold.
constexpr double kMaxSongSeconds = 1e7;

cli::Command table(Options& o) {
  cli::Command c;
  c.name = "tambrix-midi2cmf";
  c.summary = "turn a Standard MIDI File into a CMF song for the show";
  c.synopsis = "[options] IN.mid [OUT.CMF]";
  c.description = {
      "Turns a Standard MIDI File (format 0 or 1: .mid, .midi, .kar) into a CMF song for the show.",
      "OUT.CMF defaults to IN's name with the extension .CMF, beside it. OUT may be a new name or a regular file, "
      "which it replaces; a folder, a device, a FIFO, a socket or a link at OUT is refused (a link is never "
      "followed). IN is read only when it is a regular file of at most 16 MiB."};
  c.options = {
      cli::with_default(cli::text("--title", "TEXT", "the song's title", o.convert.title),
                        "the first track's name, else the file name"),
      cli::with_default(cli::text("--composer", "TEXT", "the composer", o.convert.composer),
                        "the file's copyright notice"),
      cli::seconds("--max-seconds", "S", "cut the song at the last bar line before S seconds",
                   {0, kMaxSongSeconds, true}, [&o](double s) { o.convert.max_seconds = s; }),
      cli::flag("--fit",
                "when the song is too large for the show, cut it at the bar line that gives the longest song that fits",
                o.convert.fit),
      cli::choice(
          "--drums", "MODE",
          "melodic (default): the bank's drum sounds on voices of their own; rhythm: the chip's five rhythm "
          "drums, six voices for the rest",
          {"melodic", "rhythm"},
          [&o](const std::string& v) { o.convert.drums = v == "rhythm" ? DrumMode::rhythm : DrumMode::melodic; }),
      cli::text("--bank", "FILE", "another GENMIDI bank (a lump, or a WAD that holds one)", o.bank),
      cli::flag("--json", "the report as one JSON object", o.json),
  };
  c.operands = {1, 2, "give one MIDI file and at most one CMF file"};
  c.exit_statuses = {
      {"0", "converted"},
      {"1", "the MIDI file could not be read or converted, or the CMF file written"},
      {"2", "bad usage"},
  };
  c.files = {{"/usr/share/tambrix/GENMIDI.op2",
              "the instrument bank (Freedoom's GENMIDI; ../share/tambrix beside the program)"}};
  c.examples = {{"tambrix-midi2cmf --fit song.mid SONG.CMF", "convert, cut to fit the show where too long"}};
  c.see_also = {"tambrix-make", "tambrix-cmf-info", "tambrix"};
  return c;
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
  const cli::Command command = table(o);
  const cli::Parsed parsed = cli::parse(command, args);
  if (const auto status = cli::answer(command, parsed, out, err)) return *status;
  const std::vector<std::string>& positional = parsed.operands;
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
