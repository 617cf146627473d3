#include "host/export/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::string reason(const std::filesystem::path& p, int error) { return p.string() + ": " + std::strerror(error); }

}  // namespace

StagedFile::~StagedFile() { abandon(); }

bool StagedFile::create(const std::filesystem::path& final_path, std::string& error) {
  abandon();
  final_ = final_path;
  struct stat st {};
  if (::stat(final_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = final_.string() + " is a folder";
      return false;
    }
    if (::access(final_.c_str(), W_OK) != 0) {
      error = "cannot write " + reason(final_, errno);
      return false;
    }
  }
  // Beside the final file, so that the rename stays on one file system.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = final_;
    temp_ += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  error = "cannot write " + reason(final_, errno);
  temp_.clear();
  return false;
}

bool StagedFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = "nothing to write to " + final_.string();
    return false;
  }
  const bool flushed = ::fsync(fd_) == 0;
  const int flush_error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (!flushed || ::close(fd) != 0) {
    error = "cannot write " + reason(temp_, flushed ? errno : flush_error);
    abandon();
    return false;
  }
  if (::rename(temp_.c_str(), final_.c_str()) != 0) {
    // The file is whole: it stays where it is, and the user is told where.
    error =
        "cannot rename " + temp_.string() + " to " + reason(final_, errno) + "; the video is kept as " + temp_.string();
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void StagedFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace host
