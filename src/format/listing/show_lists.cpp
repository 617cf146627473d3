#include "format/listing/show_lists.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include "files/safe_file.h"
#include "text/ascii.h"

namespace dos_listing {
namespace {

namespace fs = std::filesystem;

// Both lists or neither: each is made whole under a temporary name, and
// only then are both renamed into place. Empty, else why not.
std::string write_both(const fs::path& folder, const std::string& pictures, const std::string& songs) {
  files::SafeFile picture_list, song_list;
  std::string error;
  if (!picture_list.create(folder / "GIF.TXT", error) || !song_list.create(folder / "DIR.TXT", error) ||
      !picture_list.write(pictures, error) || !song_list.write(songs, error) || !picture_list.commit(error) ||
      !song_list.commit(error))
    return error;
  return "";
}

}  // namespace

DosTime dos_time_of(const fs::path& file) {
  std::error_code error;
  const fs::file_time_type stamp = fs::last_write_time(file, error);
  DosTime t;
  if (error) return t;
  const auto since = std::chrono::file_clock::to_sys(stamp);
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(since));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  return t;
}

// The most a FAT16 drive can report free.
constexpr std::uintmax_t dos_free_limit = 2147483647u;

std::uintmax_t bytes_free(const fs::path& folder) {
  std::error_code error;
  const fs::space_info space = fs::space(folder, error);
  if (error) return 0;
  return std::min(space.available, dos_free_limit);
}

bool is_dos_name(const std::string& base, const std::string& extension) {
  static const std::string marks = "!#$%&'()-@^_`{}~";
  const auto allowed = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return std::isalnum(u) != 0 || marks.find(c) != std::string::npos;
    });
  };
  return !base.empty() && base.size() <= 8 && extension.size() <= 3 && allowed(base) && allowed(extension);
}

namespace {

// A file of the folder with the extension, as the folder names it.
struct FolderFile {
  std::string name;
  Entry entry;
};

// Every file of the folder whose extension is `extension` in any case, in
// name order; the links and other things so named are left out.
std::vector<FolderFile> files_with_extension(const fs::path& folder, const std::string& extension,
                                             std::vector<LeftOut>* left_out) {
  std::vector<FolderFile> files;
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || text::ascii_upper(name.substr(dot + 1)) != text::ascii_upper(extension)) continue;
    if (item.is_symlink(error) || !item.is_regular_file(error)) {
      const char* what = item.is_symlink(error)     ? "a link; the lists name only the folder's own files"
                         : item.is_directory(error) ? "a folder, not a file"
                                                    : "not a file";
      if (left_out != nullptr) left_out->push_back({name, what});
      continue;
    }
    FolderFile f;
    f.name = name;
    f.entry.base = text::ascii_upper(name.substr(0, dot));
    f.entry.extension = text::ascii_upper(name.substr(dot + 1));
    f.entry.size = item.file_size(error);
    if (error) continue;
    f.entry.time = dos_time_of(item.path());
    files.push_back(f);
  }
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
  return files;
}

// Why the show cannot open or play the file, or nothing when it can.
// `taken` holds the names in DOS's case of the files already listed.
std::string why_left_out(const FolderFile& f, bool song, const std::vector<std::string>& taken,
                         const std::vector<std::string>& taken_from) {
  if (f.name.front() == '.') return "a hidden file (its name begins with a dot)";
  if (!is_dos_name(f.entry.base, f.entry.extension)) return "not an 8.3 name, which DOS cannot open";
  const std::string dos_name = f.entry.base + "." + f.entry.extension;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (taken[i] == dos_name) return "differs from " + taken_from[i] + " only in case, and DOS opens only one of them";
  }
  // The song list's lines name a song by what stands before their first
  // CMF; a name that holds those letters is cut short there.
  if (song && f.entry.base.find("CMF") != std::string::npos) {
    return "holds the letters CMF, which the show reads as the end of a song's name";
  }
  return {};
}

std::vector<Entry> listable(const std::vector<FolderFile>& files, bool song, std::vector<LeftOut>& left_out) {
  std::vector<Entry> entries;
  std::vector<std::string> taken, taken_from;
  for (const FolderFile& f : files) {
    const std::string why = why_left_out(f, song, taken, taken_from);
    if (!why.empty()) {
      left_out.push_back({f.name, why});
      continue;
    }
    entries.push_back(f.entry);
    taken.push_back(f.entry.base + "." + f.entry.extension);
    taken_from.push_back(f.name);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.base < b.base; });
  return entries;
}

}  // namespace

ListsWritten write_show_lists(const fs::path& folder) {
  ListsWritten written;
  const std::vector<Entry> pictures =
      listable(files_with_extension(folder, "GIF", &written.left_out), false, written.left_out);
  const std::vector<Entry> songs =
      listable(files_with_extension(folder, "CMF", &written.left_out), true, written.left_out);
  const std::uintmax_t free_space = bytes_free(folder);
  written.error = write_both(folder, listing(pictures, free_space), listing(songs, free_space));
  written.ok = written.error.empty();
  written.pictures = pictures.size();
  written.songs = songs.size();
  return written;
}

}  // namespace dos_listing
