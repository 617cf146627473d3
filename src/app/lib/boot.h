#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host_table.h"

namespace app {

// How a binary makes the video export's host. The show's own binary has
// none and hands --export to the binary that has (tambrix-export, beside
// it), so that a show in a window never loads FFmpeg's libraries and all
// they bring.
using ExportHostMaker = host::ExportHostMaker;

// The export's binary, beside the running one.
inline constexpr const char* kExportBinary = "tambrix-export";

// The whole binary: options -> machine -> the show -> the process's exit status.
int run_tambrix(const std::vector<std::string>& args, ExportHostMaker make_export = nullptr);

}  // namespace app
