#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "convert/picture/picture_loader.h"
#include "convert/show/input_files.h"

namespace convert::show {

struct MakeOptions {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path show;
  picture::Fit fit = picture::Fit::whole;
  std::optional<std::filesystem::path> order_file;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<std::filesystem::path> title_picture;
  // --titles FILE: songs' titles and composers (see song_titles.h).
  std::optional<std::filesystem::path> titles_file;
  unsigned jobs = 0;  // 0: one per core
};

struct MadeCount {
  int made = 0;    // converted on this run
  int kept = 0;    // unchanged since the last run
  int remade = 0;  // of those made, made again from an input that changed
  int total() const { return made + kept; }
};

struct MakeReport {
  bool made = false;    // a show folder stands ready to play
  std::string failure;  // why not, when not
  MadeCount pictures, songs;
  bool title_made = false;
  std::filesystem::path title_source;
  bool backdrop = false;  // songs without any picture got a plain one
  std::vector<Skipped> skipped;
  std::vector<std::string> removed;  // made by an earlier run, no longer made, removed
  bool output_failed = false;        // the show folder would not take a file (a full disk)
  std::vector<std::string> notes;    // what the user should know of the whole
  double seconds = 0.0;              // the songs' playing time in all
};

// Makes (or brings up to date) the show folder options.show from the
// pictures and songs of options.sources; reports each file on `out` as it
// is done (with a progress bar when `terminal`).
MakeReport make_show(const MakeOptions& options, std::ostream& out, bool terminal);

// The closing summary: what was made, what was skipped and why, how long the
// show plays, and `play_command` to play it.
std::string summary_text(const MakeReport& report, const std::string& play_command);

}  // namespace convert::show
