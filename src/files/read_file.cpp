#include "files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit,
                                             std::string& cause, bool follow_link) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    cause = errno == ELOOP && !follow_link ? "a link, which is not followed" : std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) != 0) {
    cause = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    cause = "a folder, not a file";
  } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    cause = "a FIFO, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    cause = "a device, not a file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    cause = "too large (" + std::to_string(st.st_size) + " bytes; at most " + std::to_string(limit) + " are read)";
  } else {
    bytes.emplace(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        cause = std::strerror(errno);
        bytes.reset();
        break;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (bytes) bytes->resize(done);
  }
  ::close(fd);
  return bytes;
}

}  // namespace files
