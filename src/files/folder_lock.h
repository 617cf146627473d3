#pragma once

#include <filesystem>
#include <string>

namespace files {

// One writer at a time in a folder: an advisory lock (flock) on the folder's
// own descriptor, held while the object lives and let go when the process
// ends however it ends. No lock file is left in the folder.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock without waiting; false, with a line that names the
  // process holding it where the system says, when another holds it.
  bool take(const std::filesystem::path& folder, std::string& error);
  // Whether the last take failed because another holds the lock.
  bool held_by_another() const { return held_by_another_; }

 private:
  int fd_ = -1;
  bool held_by_another_ = false;
};

}  // namespace files
