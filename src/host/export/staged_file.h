#pragma once

#include <filesystem>
#include <string>

namespace host {

// A file that appears under its final name only when it is whole: it is
// written under a temporary name in the same folder, and renamed over the
// final name when committed. Abandoned (or destroyed uncommitted), the
// temporary file is removed, so a failure leaves no half file behind.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Makes the temporary file; false, with the reason, when the final name
  // could not be written (its folder missing or read-only, a folder by that
  // name, a file there that may not be replaced).
  bool create(const std::filesystem::path& final_path, std::string& error);

  int fd() const { return fd_; }
  const std::filesystem::path& final_path() const { return final_; }
  const std::filesystem::path& temporary_path() const { return temp_; }

  // Flushes the file to the disk and renames it to its final name; false,
  // with the reason, when that failed. A file that could not be flushed is
  // removed; one that could not be renamed is whole and stays under its
  // temporary name, which the reason names.
  bool commit(std::string& error);
  // Closes and removes the temporary file.
  void abandon();

 private:
  std::filesystem::path final_, temp_;
  int fd_ = -1;
};

}  // namespace host
