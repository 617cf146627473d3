/*
 * Turns a MakeReport into the text of a summary. summary_text builds it from top to bottom: what
 * was made, removed and skipped, the notes, then how to play the show or why there is none.
 * Removed files, skipped files and notes are told even when no show was made. The two helpers word
 * the counts.
 */
#include <set>
#include <sstream>

#include "convert/show/make_show.h"
#include "convert/show/progress.h"
#include "files/shown_name.h"

namespace convert::show {
namespace {

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string made_and_kept(const MadeCount& c) {
  // With nothing kept or made again the total says it all, so no breakdown follows. The made count
  // includes the remade ones, hence the subtraction below: made 5, remade 2 and kept 3 give " (3
  // new, 2 made again, 3 unchanged)".
  if (c.kept == 0 && c.remade == 0) return "";
  if (c.made == 0) return " (all unchanged)";
  std::string parts;
  const auto part = [&](int n, const char* what) {
    if (n > 0) parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  part(c.made - c.remade, "new");
  part(c.remade, "made again");
  part(c.kept, "unchanged");
  return " (" + parts + ")";
}

}  // namespace

std::string summary_text(const MakeReport& report, const std::string& play_command) {
  std::ostringstream out;
  if (report.made) {
    out << "Made " << counted(report.pictures.total(), "picture", "pictures") << made_and_kept(report.pictures)
        << " and " << counted(report.songs.total(), "song", "songs") << made_and_kept(report.songs);
    out << (report.title_made
                ? ", and the title picture from " + files::shown_name(report.title_source.filename().string())
                : ", and no title picture");
    out << ".\n";
  }
  if (!report.removed.empty()) {
    out << "Removed " << counted(static_cast<int>(report.removed.size()), "file", "files")
        << " that the inputs no longer make:";
    for (const std::string& name : report.removed) out << " " << files::shown_name(name);
    out << ".\n";
  }
  std::set<std::pair<std::string, std::string>> seen;
  // Gathered apart from the main text, since the heading that goes before these lines needs their
  // count.
  std::ostringstream skipped;
  int count = 0;
  for (const Skipped& s : report.skipped) {
    // The same path with the same reason is listed and counted once; another reason for that path
    // gets its own line.
    if (!seen.insert({s.path.string(), s.reason}).second) continue;
    skipped << "  " << files::shown_name(s.path.string()) << ": " << s.reason << "\n";
    ++count;
  }
  if (count > 0) out << "Skipped " << counted(count, "file", "files") << ":\n" << skipped.str();
  for (const std::string& note : report.notes) out << "Note: " << note << ".\n";
  if (report.made && report.songs.total() == 0) {
    // The pictures are made, but a show of no songs puts up its title
    // screen and ends.
    out << "The show needs songs: none of the inputs is a MIDI or CMF song. Add some and run tambrix-make again; "
           "the pictures made are kept.\n";
  } else if (report.made) {
    out << "The songs play for " << Progress::clock_text(report.seconds) << " in all.\n";
    out << "Play it: " << play_command << "\n";
  } else {
    out << "No show made: " << report.failure << ".\n";
  }
  return out.str();
}

}  // namespace convert::show
