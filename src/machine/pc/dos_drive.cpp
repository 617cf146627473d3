#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "machine/pc/dos.h"
#include "machine/pc/open_beneath.h"
#include "text/ascii.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

std::string joined(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

// The names in an open directory, without "." and "..".
std::vector<std::string> names_in(int dir_fd) {
  std::vector<std::string> names;
  const int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// DOS's answer to a host error of an open that got as far as the last part.
std::uint16_t dos_error_of(int error) {
  switch (error) {
    case ENOENT:
    case EXDEV:  // it lies outside the folder
    case ELOOP:
    case ENXIO:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

}  // namespace

DosDrive::DosDrive(fs::path root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  if (ec) root_ = fs::absolute(root);
  root_fd_.reset(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::optional<struct stat> DosDrive::stat_beneath(const std::string& path) const {
  const UniqueFd fd(open_beneath(root_fd_.get(), path, O_PATH));
  struct stat st {};
  if (!fd.valid() || fstat(fd.get(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<std::string> DosDrive::find_entry(const std::string& path, const std::string& name) const {
  const UniqueFd dir(open_beneath(root_fd_.get(), path, O_PATH | O_DIRECTORY));
  if (!dir.valid()) return std::nullopt;
  struct stat st {};
  if (fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  // Several names may differ by case alone; DOS sees the first in name order.
  std::optional<std::string> best;
  const std::string wanted = text::ascii_upper(name);
  for (const std::string& candidate : names_in(dir.get())) {
    if (text::ascii_upper(candidate) == wanted && (!best || candidate < *best)) best = candidate;
  }
  return best;
}

std::variant<DosDrive::Match, std::uint16_t> DosDrive::match(const std::string& dos_name) const {
  std::string name = dos_name;
  if (name.empty()) return dos_error::kFileNotFound;
  if (name.size() >= 2 && name[1] == ':') {
    const char drive = static_cast<char>(name[0] & ~0x20);
    if (drive != 'C') return dos_error::kPathNotFound;
    name = name.substr(2);
  }
  // The drive is the show folder alone: a name that starts at the root of
  // anything is refused as a missing path.
  if (name.empty() || name[0] == '\\' || name[0] == '/') return dos_error::kPathNotFound;

  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(name[i]);
    }
  }

  // DOS takes ".." by the name alone, as the folder above in the path.
  std::vector<std::string> clean;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) return i + 1 == parts.size() ? dos_error::kFileNotFound : dos_error::kPathNotFound;
    if (p == ".") continue;
    if (p == "..") {
      if (clean.empty()) return dos_error::kPathNotFound;
      clean.pop_back();
      continue;
    }
    if (p.find_first_of("*?") != std::string::npos) return dos_error::kFileNotFound;
    clean.push_back(p);
  }
  if (clean.empty()) return dos_error::kFileNotFound;

  Match m;
  for (std::size_t i = 0; i + 1 < clean.size(); ++i) {
    const auto next = find_entry(m.path, clean[i]);
    if (!next) return dos_error::kPathNotFound;
    m.path = joined(m.path, *next);
    const auto st = stat_beneath(m.path);
    if (!st || !S_ISDIR(st->st_mode)) return dos_error::kPathNotFound;
  }
  const auto last = find_entry(m.path, clean.back());
  m.exists = last.has_value();
  m.path = joined(m.path, last.value_or(clean.back()));
  return m;
}

std::variant<UniqueFd, std::uint16_t> DosDrive::open_file(const std::string& dos_name, int flags) const {
  const auto matched = match(dos_name);
  if (const auto* err = std::get_if<std::uint16_t>(&matched)) return *err;
  const Match& m = std::get<Match>(matched);
  if (!m.exists && (flags & O_CREAT) == 0) return dos_error::kFileNotFound;
  // Opened without waiting (a FIFO would wait for a writer) and without
  // taking a terminal; what it is, is known only once it is open.
  UniqueFd fd(open_beneath(root_fd_.get(), m.path, flags | O_NONBLOCK | O_NOCTTY, 0666));
  if (!fd.valid()) return dos_error_of(-fd.get());
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return dos_error::kAccessDenied;
  if (S_ISDIR(st.st_mode)) return dos_error::kAccessDenied;
  if (!S_ISREG(st.st_mode)) return dos_error::kFileNotFound;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::variant<std::vector<DosDrive::Entry>, std::uint16_t> DosDrive::entries(const std::string& dos_folder) const {
  std::string path;
  if (!dos_folder.empty()) {
    const auto matched = match(dos_folder);
    if (const auto* err = std::get_if<std::uint16_t>(&matched)) return *err;
    const Match& m = std::get<Match>(matched);
    if (!m.exists) return dos_error::kPathNotFound;
    path = m.path;
  }
  const UniqueFd dir(open_beneath(root_fd_.get(), path, O_PATH | O_DIRECTORY));
  if (!dir.valid()) return dos_error::kPathNotFound;
  std::vector<Entry> list;
  for (const std::string& name : names_in(dir.get())) {
    // A link is listed for what it leads to, and only when that is inside.
    const auto st = stat_beneath(joined(path, name));
    if (!st || !(S_ISREG(st->st_mode) || S_ISDIR(st->st_mode))) continue;
    list.push_back({name, S_ISDIR(st->st_mode), S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0});
  }
  return list;
}

}  // namespace machine
