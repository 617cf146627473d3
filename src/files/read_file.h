#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace files {

// The bytes of the regular file at `path` when it holds at most `limit` of
// them; nothing, with the cause, for anything else: a FIFO or a device is
// never waited on nor read without end, a link is followed only when
// `follow_link`.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit,
                                             std::string& cause, bool follow_link = true);

}  // namespace files
