#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace convert::show {

// The SHA-256 of a made file's bytes, in hex, as the manifest records it.
std::string content_hash(std::string_view bytes);

// The hash of the regular file at `file` (a link is not followed), or
// nothing when there is no such file to read.
std::optional<std::string> file_hash(const std::filesystem::path& file);

}  // namespace convert::show
