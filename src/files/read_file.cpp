/*
 * Reads a whole regular file into memory, or says why not. The path is opened first and the checks
 * are made on the descriptor, so the file examined is the one read, even if the name changes
 * meanwhile. Each refusal goes through one lambda, which sets both the kind and the text, and all
 * paths meet at the close.
 */
#include "files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace files {

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit,
                                             std::string& cause, bool follow_link, NotRead* why) {
  NotRead refusal;
  const auto refuse = [&](NotRead::Kind kind, std::string text) {
    refusal.kind = kind;
    cause = std::move(text);
  };
  std::optional<std::string> bytes;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before its type could
  // be checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  struct stat st {};
  if (fd < 0) {
    if (errno == ELOOP && !follow_link)
      refuse(NotRead::link, "a link, which is not followed");
    else
      refuse(NotRead::unopened, std::strerror(errno));
  } else if (::fstat(fd, &st) != 0) {
    refuse(NotRead::unopened, std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    refuse(NotRead::folder, "a folder, not a file");
  } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    refuse(NotRead::fifo, "a FIFO, not a file");
  } else if (!S_ISREG(st.st_mode)) {
    refuse(NotRead::device, "a device, not a file");
  } else if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    refusal.size = static_cast<std::uintmax_t>(st.st_size);
    refuse(NotRead::too_large,
           "too large (" + std::to_string(st.st_size) + " bytes; at most " + std::to_string(limit) + " are read)");
  } else {
    // The size from fstat fixes the most that is read: growth after that is ignored, and an empty
    // file gives an empty string, not nothing.
    bytes.emplace(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        refuse(NotRead::failed, std::strerror(errno));
        bytes.reset();
        break;
      }
      // The file shrank since fstat; the resize below cuts off the unread zeros.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (bytes) bytes->resize(done);
  }
  if (fd >= 0) ::close(fd);
  // Written on success too, with the default kind, so the returned value must be looked at first.
  if (why != nullptr) *why = refusal;
  return bytes;
}

}  // namespace files
