#include <algorithm>
#include <system_error>

#include "machine/pc/dos.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The entry of `dir` whose name equals `name` but for the case of its
// letters; the first in name order when several do.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  const fs::path exact = dir / name;
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  std::optional<std::string> best;
  const std::string wanted = upper(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (upper(candidate) == wanted && (!best || candidate < *best)) best = candidate;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

bool inside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto r = root.begin();
  auto q = real.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == real.end() || *q != *r) return false;
  }
  return true;
}

}  // namespace

DosDrive::DosDrive(fs::path root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  if (ec) root_ = fs::absolute(root);
}

std::variant<DosDrive::Resolved, std::uint16_t> DosDrive::resolve(const std::string& dos_name) const {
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

  fs::path at = root_;
  std::error_code ec;
  for (std::size_t i = 0; i + 1 < clean.size(); ++i) {
    auto next = find_entry(at, clean[i]);
    if (!next || !fs::is_directory(*next, ec) || !inside(root_, *next)) return dos_error::kPathNotFound;
    at = *next;
  }
  Resolved r;
  auto last = find_entry(at, clean.back());
  if (!last) {
    r.host = at / clean.back();
    return r;
  }
  if (!inside(root_, *last)) return dos_error::kFileNotFound;
  r.host = *last;
  r.exists = fs::exists(*last, ec);
  r.is_directory = fs::is_directory(*last, ec);
  return r;
}

}  // namespace machine
