#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace files {

// Why a file was not read, for a caller that words it in its own terms.
struct NotRead {
  enum Kind { unopened, link, folder, fifo, device, too_large, failed } kind = unopened;
  std::uintmax_t size = 0;  // the file's, where it is too large
};

// The bytes of the regular file at `path` when it holds at most `limit` of
// them; nothing, with the cause (and, given `why`, its kind), for anything
// else: a FIFO or a device is never waited on nor read without end, a link
// is followed only when `follow_link`.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit,
                                             std::string& cause, bool follow_link = true, NotRead* why = nullptr);

}  // namespace files
