#pragma once

#include <filesystem>
#include <optional>

namespace app {

// The folder of the running binary (/usr/bin for an installed tambrix).
std::optional<std::filesystem::path> binary_folder();

// The demo show that comes with the program: PREFIX/share/tambrix/demo
// beside an installed PREFIX/bin/tambrix, else the one the build made;
// nothing when neither is there.
std::optional<std::filesystem::path> demo_show_folder();

// Whether FOLDER holds a show's picture or song list (in any case).
bool holds_show_lists(const std::filesystem::path& folder);

}  // namespace app
