#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "convert/show/manifest.h"

namespace convert::show {

// Why the maker may not write into `show`, or empty when it may: the folder
// is new, empty, or one it made itself (it holds the manifest). It never
// writes over someone's own show, nor into a folder it reads from.
std::string unusable_show_folder(const std::filesystem::path& show, const std::vector<std::filesystem::path>& sources,
                                 bool has_manifest);

// The names (upper case) of the files in `show` that the maker did not make.
std::vector<std::string> foreign_files(const std::filesystem::path& show, const std::set<std::string>& ours);

// What became of the files an earlier run made and this one does not.
struct StaleFiles {
  std::vector<std::string> removed;  // their names
  std::vector<std::string> lines;    // one line for each removed
  std::vector<std::string> kept;     // why each of the others stays
};

// Removes what an earlier run made and this one no longer does, each only
// while it is still exactly what the maker wrote (its size and hash as the
// manifest records them): a file changed since, or one the manifest holds no
// hash of, stays. Also removes the temporary files of a run cut short.
StaleFiles remove_stale_files(const std::filesystem::path& show, const Manifest& previous,
                              const std::set<std::string>& keep);

}  // namespace convert::show
