#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/export/export_progress.h"
#include "host/export/frame_grid.h"
#include "host/host.h"

namespace host {

// --export FILE: the show run on machine time, as headless, into one video
// file with its picture and sound.
struct ExportOptions {
  std::filesystem::path file;
  std::string audio;  // --audio; empty: the container's own
  FrameRate rate;     // --fps
  int scale = 1;      // --scale: 640x480 times this
  // Set when no keys are scripted: the title screen is left this many
  // seconds after the greeting.
  std::optional<double> title_seconds;
  bool quiet = false;
  ChipThreads chip;
  std::vector<PlannedSong> plan;  // the song list ahead, for the progress
};

inline constexpr int kMaxExportScale = 4;

// The export host, with everything that can fail before the show checked
// and opened: the kind of file, the encoders, the file itself (under a
// temporary name until it is whole). Nothing, with the reason, when the
// export cannot be made.
std::unique_ptr<Host> make_export_host(const ExportOptions& options, std::string& error);

}  // namespace host
