#include "convert/show/make_command.h"

#include <charconv>

namespace convert::show::make_command {

const char* const usage =
    "usage: tambrix-make [options] SOURCE... SHOW\n"
    "Makes the show folder SHOW from the pictures and songs of the SOURCE files and\n"
    "folders (with their sub-folders): pictures in any common format, songs as MIDI\n"
    "or CMF. Run it again on the same SHOW to bring the show up to date: only the\n"
    "inputs that changed are made again.\n"
    "\n"
    "  --fill                 crop pictures to fill the screen (default: the whole\n"
    "                         picture, centred on black)\n"
    "  --order FILE           put pictures and songs in the order of FILE's lines (a\n"
    "                         name or path a line); the rest follow by name\n"
    "  --shuffle SEED         shuffle pictures and songs, the same for the same SEED\n"
    "  --title-picture FILE   make the title picture from FILE (default: the first\n"
    "                         picture)\n"
    "  --titles FILE          the songs' titles and composers, which the show draws\n"
    "                         and speaks and the video's chapters are named by: a\n"
    "                         line a song, SONGFILE<TAB>TITLE<TAB>COMPOSER (the\n"
    "                         composer may be left out; default: the song's own)\n"
    "  --jobs N               convert N files at once (default: one per core)\n"
    "  --help, --version\n"
    "\n"
    "Exit status:\n"
    "  0  a show was made (skipped files are listed)\n"
    "  1  no show could be made: nothing to make it of, or not one picture or song could be made;\n"
    "     or no songs among the inputs (the pictures are made); or another tambrix-make is making SHOW\n"
    "  2  bad option\n"
    "  4  a file could not be written into SHOW (a full disk): the run stops and SHOW is left as it was\n"
    "\n"
    "Files:\n"
    "  SHOW/GIF.TXT, SHOW/DIR.TXT, SHOW/PLAY.IMG  the show's lists and title picture\n"
    "  SHOW/MANIFEST.TXT                          what was made from what, for the next run\n"
    "  /usr/share/tambrix/GENMIDI.op2             the instrument bank for MIDI songs\n"
    "\n"
    "Examples:\n"
    "  tambrix-make ~/Pictures/Holiday ~/Music/Midi HOLIDAY && tambrix HOLIDAY\n";

Parsed parse(const std::vector<std::string>& args) {
  Parsed parsed;
  convert::show::MakeOptions options;
  std::vector<std::string> paths;
  const auto fail = [&](const std::string& message) {
    parsed.error = message;
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (a == "--version") {
      parsed.version = true;
      return parsed;
    }
    if (a == "--fill") {
      options.fit = convert::picture::Fit::fill;
    } else if (a == "--order" || a == "--title-picture" || a == "--titles") {
      const std::string* v = value();
      if (v == nullptr) return fail(a + " needs a file");
      (a == "--order" ? options.order_file : a == "--titles" ? options.titles_file : options.title_picture) = *v;
    } else if (a == "--shuffle" || a == "--jobs") {
      const std::string* v = value();
      std::uint64_t number = 0;
      if (v == nullptr) return fail(a + " needs a number");
      const auto [end, error] = std::from_chars(v->data(), v->data() + v->size(), number);
      if (error != std::errc() || end != v->data() + v->size() || (a == "--jobs" && (number == 0 || number > 1024)))
        return fail(a + " needs a number" + (a == "--jobs" ? " from 1 to 1024" : "") + ", not '" + *v + "'");
      if (a == "--shuffle")
        options.shuffle_seed = number;
      else
        options.jobs = static_cast<unsigned>(number);
    } else if (a == "--") {
      paths.insert(paths.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (options.order_file && options.shuffle_seed) return fail("--order and --shuffle cannot go together");
  if (paths.size() < 2) return fail("name at least one SOURCE and the SHOW folder");
  options.show = paths.back();
  paths.pop_back();
  options.sources.assign(paths.begin(), paths.end());
  parsed.options = options;
  return parsed;
}

}  // namespace convert::show::make_command
