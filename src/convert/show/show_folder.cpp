#include "convert/show/show_folder.h"

#include <system_error>

#include "convert/show/content_hash.h"
#include "convert/show/dos_names.h"
#include "files/safe_file.h"
#include "files/shown_name.h"
#include "text/ascii.h"

namespace convert::show {
namespace {

namespace fs = std::filesystem;

// A name the manifest may give: a file right in the show folder.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

fs::path resolved(const fs::path& p) {
  std::error_code error;
  const fs::path r = fs::weakly_canonical(fs::absolute(p), error);
  return error ? fs::absolute(p).lexically_normal() : r;
}

}  // namespace

std::string unusable_show_folder(const fs::path& show, const std::vector<fs::path>& sources, bool has_manifest) {
  std::error_code error;
  const fs::path where = resolved(show);
  for (const fs::path& source : sources) {
    const fs::path s = resolved(source);
    if (s == where) return "the show folder " + show.string() + " cannot be one of the sources";
  }
  if (!fs::exists(where, error)) return "";
  if (!fs::is_directory(where, error)) return show.string() + " is not a folder";
  if (has_manifest) return "";
  if (fs::directory_iterator(where, error) == fs::directory_iterator() && !error) return "";
  return "the folder " + show.string() +
         " already holds files that tambrix-make did not make; name a new or empty folder for the show";
}

std::vector<std::string> foreign_files(const fs::path& show, const std::set<std::string>& ours) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(show, error)) {
    const std::string name = text::ascii_upper(entry.path().filename().string());
    if (ours.count(name) == 0) names.push_back(name);
  }
  return names;
}

StaleFiles remove_stale_files(const fs::path& show, const Manifest& previous, const std::set<std::string>& keep) {
  StaleFiles stale;
  std::error_code error;
  std::set<std::string> seen;
  for (const auto& [key, e] : previous.entries()) {
    if (keep.count(e.made) != 0 || !plain_name(e.made) || !seen.insert(e.made).second) continue;
    const fs::path file = show / e.made;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) continue;
    const std::string name = files::shown_name(e.made);
    const std::string from = e.source.empty() ? "" : " (made from " + files::shown_name(e.source) + ")";
    if (e.made_hash.empty()) {
      stale.kept.push_back("kept " + name + from +
                           ": the manifest does not say what was made there (a run cut short, or an older "
                           "tambrix-make), so it is not removed; remove it by hand if it is not wanted");
    } else if (fs::file_size(file, error) != e.made_size || file_hash(file) != e.made_hash) {
      stale.kept.push_back("kept " + name + from +
                           ": it was changed after tambrix-make made it, so it is not removed; it is in no list");
    } else if (fs::remove(file, error)) {
      stale.removed.push_back(e.made);
      stale.lines.push_back("removed " + name + from + ": no longer made from the inputs");
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(show, error))
    if (files::is_temporary_name(entry.path().filename().string()) && entry.is_regular_file(error))
      fs::remove(entry.path(), error);
  return stale;
}

}  // namespace convert::show
