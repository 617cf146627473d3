#include "convert/show/content_hash.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace convert::show {

std::string content_hash(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> hex(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()),
      &g_free);
  return hex ? std::string(hex.get()) : std::string();
}

std::optional<std::string> file_hash(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> hash;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> sum(g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
    std::vector<guchar> buffer(1 << 16);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) g_checksum_update(sum.get(), buffer.data(), n);
    if (n == 0) hash = g_checksum_get_string(sum.get());
  }
  ::close(fd);
  return hash;
}

}  // namespace convert::show
