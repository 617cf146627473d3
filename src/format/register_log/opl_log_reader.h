#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/register_log/opl_register_log.h"

namespace register_log {

// A register log read from its file (a regular file or a pipe): its writes,
// one a line. Nothing, with one sentence in `error` that names the file as
// a terminal may show it, when it cannot be read, is a folder or a device,
// has a line longer than any of a log's, is larger than the log of any song
// the show holds, or holds lines of another form.
std::optional<std::vector<OplWrite>> read_opl_log_file(const std::filesystem::path& path, std::string& error);

}  // namespace register_log
