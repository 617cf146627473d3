#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos_listing {

// A file's modification time as DOS shows it.
struct DosTime {
  int year = 1993, month = 1, day = 1;  // full year
  int hour = 0, minute = 0;             // 24-hour clock
};

// One file of a listing; base name and extension as DOS shows them.
struct Entry {
  std::string base;
  std::string extension;
  std::uintmax_t size = 0;
  DosTime time;
};

// "SUNSET   GIF    123456 03-15-93  10:22a": the name in columns 1-8, the
// extension in 10-12, the size right-aligned in 13-22, the date from 24 and
// the time from 34, as DOS 5's DIR writes them.
std::string file_line(const Entry& entry);

// "        6 file(s)     358179 bytes"
std::string totals_line(std::size_t files, std::uintmax_t bytes);

// "                 12345678 bytes free", the number under the one above.
std::string free_line(std::uintmax_t bytes_free);

// The whole listing as `DIR > LIST.TXT` saves it, every line ended by CR LF:
// a blank line, the volume, its serial number, the directory, a blank line,
// the files, the totals and the free space.
std::string listing(const std::vector<Entry>& entries, std::uintmax_t bytes_free);

inline constexpr const char* volume_label = "TAMBRIX";
inline constexpr const char* serial_number = "1A2B-3C4D";
inline constexpr const char* directory = "C:\\SHOW";

}  // namespace dos_listing
