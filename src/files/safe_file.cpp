#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "files/shown_name.h"

namespace files {
namespace {

namespace fs = std::filesystem;

std::string cannot_write(const fs::path& p, int error) {
  return "cannot write " + shown_name(p.string()) + ": " + std::strerror(error);
}

// What stands at `name` beneath the folder `folder`, the link itself where
// it is one: empty when the name may be written, else what refuses it.
// `mode` gets a regular file's permissions.
std::string refusal_at(int folder, const std::string& name, const fs::path& shown, mode_t* mode, int* error) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return "";
    *error = errno;
    return cannot_write(shown, errno);
  }
  const std::string who = shown_name(shown.string());
  if (S_ISREG(st.st_mode)) {
    if (mode != nullptr) *mode = st.st_mode & 07777;
    return "";
  }
  if (S_ISDIR(st.st_mode)) return who + " is a folder";
  if (S_ISLNK(st.st_mode))
    return who + " is a link, which is not followed nor replaced; remove it or name another file";
  if (S_ISFIFO(st.st_mode)) return who + " is a FIFO, not a file; it is not replaced";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return who + " is a device, not a file; it is not replaced";
  if (S_ISSOCK(st.st_mode)) return who + " is a socket, not a file; it is not replaced";
  return who + " is not a file; it is not replaced";
}

// The folder a file is named in, opened to write beneath it.
int open_folder(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  // A folder one may write in but not list: still a place to write, only
  // not one to flush.
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::string refusal_to_replace(const fs::path& path) {
  const int folder = open_folder(path);
  if (folder < 0) return cannot_write(path, errno);
  int error = 0;
  const std::string refusal = refusal_at(folder, path.filename().string(), path, nullptr, &error);
  ::close(folder);
  return refusal;
}

SafeFile::~SafeFile() { abandon(); }

bool SafeFile::create(const fs::path& final_path, std::string& error) {
  abandon();
  final_ = final_path;
  const std::string name = final_.filename().string();
  if (name.empty() || name == "." || name == "..") {
    error = shown_name(final_.string()) + " is a folder";
    return false;
  }
  folder_ = open_folder(final_);
  if (folder_ < 0) {
    error = cannot_write(final_, errno);
    return false;
  }
  mode_t mode = 0;
  int failure = 0;
  error = refusal_at(folder_, name, final_, &mode, &failure);
  if (!error.empty()) {
    abandon();
    return false;
  }
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name_ = name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    fd_ = ::openat(folder_, temp_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error = cannot_write(final_, errno);
    temp_name_.clear();
    abandon();
    return false;
  }
  temp_ = final_.parent_path() / temp_name_;
  // A file replaced keeps who may read and write it.
  if (mode != 0) (void)::fchmod(fd_, mode);
  return true;
}

bool SafeFile::write(std::string_view bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = cannot_write(final_, n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SafeFile::commit(std::string& error) { return commit_as(final_.filename().string(), error); }

bool SafeFile::commit_as(const std::string& name, std::string& error) {
  const fs::path target = final_.parent_path() / name;
  if (fd_ < 0) {
    error = "nothing to write to " + shown_name(target.string());
    return false;
  }
  const int fd = std::exchange(fd_, -1);
  const bool flushed = ::fsync(fd) == 0;
  const int flush_error = errno;
  if (::close(fd) != 0 || !flushed) {
    error = cannot_write(target, flushed ? errno : flush_error);
    abandon();
    return false;
  }
  int failure = 0;
  error = refusal_at(folder_, name, target, nullptr, &failure);
  if (!error.empty()) {
    abandon();
    return false;
  }
  // A name still free is taken only while it stays free; a regular file
  // that came meanwhile is replaced as one found at the start would be.
  int renamed = ::renameat2(folder_, temp_name_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && (errno == EEXIST || errno == EINVAL || errno == ENOSYS)) {
    error = refusal_at(folder_, name, target, nullptr, &failure);
    if (!error.empty()) {
      abandon();
      return false;
    }
    renamed = ::renameat(folder_, temp_name_.c_str(), folder_, name.c_str());
  }
  if (renamed != 0) {
    // The file is whole: it stays where it is, and the user is told where.
    error = "cannot rename " + shown_name(temp_.string()) + " to " + shown_name(target.string()) + ": " +
            std::strerror(errno) + "; it is kept as " + shown_name(temp_.string());
    temp_name_.clear();
    temp_.clear();
    abandon();
    return false;
  }
  temp_name_.clear();
  temp_.clear();
  // The rename itself lasts only once the folder is on the disk.
  const bool folder_flushed = ::fsync(folder_) == 0 || errno == EBADF || errno == EINVAL;
  const int folder_error = errno;
  abandon();
  if (!folder_flushed) {
    error = cannot_write(target, folder_error);
    return false;
  }
  return true;
}

void SafeFile::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_name_.empty() && folder_ >= 0) ::unlinkat(folder_, temp_name_.c_str(), 0);
  temp_name_.clear();
  temp_.clear();
  if (folder_ >= 0) ::close(std::exchange(folder_, -1));
}

std::string write_file(const fs::path& file, std::string_view bytes) {
  SafeFile f;
  std::string error;
  if (!f.create(file, error) || !f.write(bytes, error) || !f.commit(error)) return error;
  return "";
}

bool is_temporary_name(std::string_view file_name) {
  const std::size_t at = file_name.rfind(".part-");
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view rest = file_name.substr(at + 6);
  const std::size_t dash = rest.find('-');
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

}  // namespace files
