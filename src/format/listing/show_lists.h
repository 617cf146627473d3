#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "format/listing/dos_listing.h"

namespace dos_listing {

// A file's modification time in local time, as DOS's listing shows it.
DosTime dos_time_of(const std::filesystem::path& file);

// The free space of the folder's drive, as much as DOS can report.
std::uintmax_t bytes_free(const std::filesystem::path& folder);

// DOS can name a file only by an 8.3 name: 1 to 8 characters, a point and at
// most 3 more, of letters, digits and DOS's few punctuation marks.
bool is_dos_name(const std::string& base, const std::string& extension);

// A file that the lists leave out, as the folder names it, and why.
struct LeftOut {
  std::string name;
  std::string reason;
};

struct ListsWritten {
  bool ok = false;    // both lists were written
  std::string error;  // why not, when not
  std::size_t pictures = 0;
  std::size_t songs = 0;
  std::vector<LeftOut> left_out;
};

// Writes GIF.TXT (the .GIF files) and DIR.TXT (the .CMF files) into
// `folder`, leaving out every file the show could not open or play from its
// list: links, hidden files, names that are not 8.3, a second name that
// differs from one listed only in case, a song whose name holds "CMF".
// Both lists are written whole and renamed into place together; a list
// name held by a link, a FIFO, a device or a folder is refused and left as
// it is, and so are both lists.
ListsWritten write_show_lists(const std::filesystem::path& folder);

}  // namespace dos_listing
