#include "convert/show/make_command.h"

#include "cli/option_kinds.h"

namespace convert::show::make_command {

namespace {

// The largest --jobs: far more files at once than a machine has cores for.
constexpr unsigned kMaxJobs = 1024;

cli::Command table(MakeOptions& o) {
  cli::Command c;
  c.name = "tambrix-make";
  c.summary = "make a show folder from photos and songs (MIDI or CMF)";
  c.synopsis = "[options] SOURCE... SHOW";
  c.description = {
      "Makes the show folder SHOW from the pictures and songs of the SOURCE files and folders (with their "
      "sub-folders): pictures in any common format, songs as MIDI or CMF. Run it again on the same SHOW to bring "
      "the show up to date: only the inputs that changed are made again."};
  c.options = {
      cli::with_default(cli::flag("--fill", "crop pictures to fill the screen", [&o] { o.fit = picture::Fit::fill; }),
                        "the whole picture, centred on black"),
      cli::text("--order", "FILE",
                "put pictures and songs in the order of FILE's lines (a name or path a line); the rest follow by name",
                o.order_file),
      cli::whole("--shuffle", "SEED", "shuffle pictures and songs, the same for the same SEED", 0,
                 std::numeric_limits<std::uint64_t>::max(), [&o](std::uint64_t seed) { o.shuffle_seed = seed; }),
      cli::with_default(cli::text("--title-picture", "FILE", "make the title picture from FILE", o.title_picture),
                        "the first picture"),
      cli::text("--titles", "FILE",
                "the songs' titles and composers, which the show draws and speaks and the video's chapters are "
                "named by: a line a song, SONGFILE<TAB>TITLE<TAB>COMPOSER (the composer may be left out; default: "
                "the song's own)",
                o.titles_file),
      cli::with_default(cli::whole("--jobs", "N", "convert N files at once", o.jobs, 1u, kMaxJobs), "one per core"),
  };
  c.operands = {2, std::numeric_limits<std::size_t>::max(), "name at least one SOURCE and the SHOW folder"};
  c.exit_statuses = {
      {"0", "a show was made (skipped files are listed)"},
      {"1",
       "no show could be made: nothing to make it of, or not one picture or song could be made; or no songs among "
       "the inputs (the pictures are made); or another tambrix-make is making SHOW"},
      {"2", "bad option"},
      {"4", "a file could not be written into SHOW (a full disk): the run stops and SHOW is left as it was"},
  };
  c.files = {
      {"SHOW/GIF.TXT, SHOW/DIR.TXT, SHOW/PLAY.IMG", "the show's lists and title picture"},
      {"SHOW/MANIFEST.TXT", "what was made from what, for the next run"},
      {"/usr/share/tambrix/GENMIDI.op2", "the instrument bank for MIDI songs"},
  };
  c.examples = {{"tambrix-make ~/Pictures/Holiday ~/Music/Midi HOLIDAY && tambrix HOLIDAY", ""}};
  c.see_also = {"tambrix", "tambrix-midi2cmf", "tambrix-lists"};
  return c;
}

}  // namespace

cli::Command command() {
  // The usage and the page read the table's words alone.
  static MakeOptions unused;
  return table(unused);
}

CommandLine read(const std::vector<std::string>& args) {
  CommandLine line;
  MakeOptions& o = line.options;
  line.parsed = cli::parse(table(o), args);
  if (!line.parsed.ok() || line.parsed.ask != cli::Parsed::Ask::run) return line;
  if (o.order_file && o.shuffle_seed) {
    line.parsed.fault = "--order and --shuffle cannot go together";
    return line;
  }
  std::vector<std::string>& paths = line.parsed.operands;
  o.show = paths.back();
  o.sources.assign(paths.begin(), paths.end() - 1);
  return line;
}

}  // namespace convert::show::make_command
