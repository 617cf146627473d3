/*
 * Guards a folder with a non-blocking flock on the folder's own descriptor. take opens the folder,
 * tries the lock and keeps the descriptor only on success; the destructor closes it, which lets
 * the lock go. When another holds the lock, lock_holder looks up the process in /proc/locks for
 * the error line.
 */
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "files/shown_name.h"

namespace files {
namespace {

// The process holding a flock on the file, from the kernel's table of
// locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"), or 0.
long lock_holder(const struct stat& st) {
  // The kernel's table names a file by device major and minor in hex and inode in decimal, so the
  // key is built in that form to compare as text.
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, where;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiter, listed under the holder
    fields >> advisory >> access >> pid >> where;
    if (kind == "FLOCK" && where == device) return std::strtol(pid.c_str(), nullptr, 10);
  }
  return 0;
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::take(const std::filesystem::path& folder, std::string& error) {
  // A flock belongs to the open descriptor, so opening the folder again here would clash with the
  // lock this object already holds.
  if (fd_ >= 0) return true;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the folder " + shown_name(folder.string()) + ": " + std::strerror(errno);
    return false;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved at once, because the calls below may change errno before the message is worded.
    const int cause = errno;
    struct stat st {};
    // fstat needs the descriptor, so the holder is looked up before the close; 0 leaves the
    // process out of the message.
    const long holder = cause == EWOULDBLOCK && ::fstat(fd, &st) == 0 ? lock_holder(st) : 0;
    ::close(fd);
    if (cause != EWOULDBLOCK) {
      error = "cannot lock the folder " + shown_name(folder.string()) + ": " + std::strerror(cause);
    } else {
      held_by_another_ = true;
      error = "another tambrix-make is making " + shown_name(folder.string()) +
              (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") + "; try again when it has finished";
    }
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace files
