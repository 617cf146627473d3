/*
 * Finds the program's files from where the running binary lies, and recognises a show folder by
 * its lists. Errors from the file system are never thrown: they come back as no path or as false.
 */
#include "app/lib/installed_files.h"

#include <string>
#include <system_error>

#include "text/ascii.h"

namespace app {

std::optional<std::filesystem::path> binary_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self.parent_path();
}

std::optional<std::filesystem::path> demo_show_folder() {
  // An installed program's own demo, and no other (as the bank).
  std::error_code error;
  if (const auto bin = binary_folder()) {
    const std::filesystem::path share = (*bin / ".." / "share" / "tambrix").lexically_normal();
    if (std::filesystem::is_directory(share, error)) {
      // Once the share folder exists the search ends here, demo or not, so an installed program
      // does not fall through to the build's path.
      if (holds_show_lists(share / "demo")) return share / "demo";
      return std::nullopt;
    }
  }
  const std::filesystem::path built = TAMBRIX_BUILD_DEMO;
  if (holds_show_lists(built)) return built;
  return std::nullopt;
}

bool holds_show_lists(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that is absent or unreadable sets the error at once and gives false.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = text::ascii_upper(it->path().filename().string());
    if (name == "DIR.TXT" || name == "GIF.TXT") return true;
  }
  return false;
}

}  // namespace app
