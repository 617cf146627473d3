/*
 * Formats a directory listing as fixed-column text. Every line is put together from space-padded
 * fields, and listing joins them with CR LF while it adds up the sizes for the totals. Entries
 * appear in the order given, so sorting and filtering are up to the caller.
 */
#include "format/listing/dos_listing.h"

#include <cstdio>

namespace dos_listing {
namespace {

// Longer text is kept whole, which moves the rest of the line to the right; the same holds for
// right_aligned.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

constexpr std::size_t size_width = 10;
// The totals line puts its byte count so that it ends in this column; the
// free-space line ends its number there too.
constexpr std::size_t count_width = 9;
// 9 for the count, 8 for " file(s)" with its leading space and 11 here make both numbers end in
// column 28.
constexpr std::size_t bytes_width = 11;
constexpr const char* files_word = " file(s)";

}  // namespace

std::string file_line(const Entry& e) {
  char when[32];
  // Hours 0 and 12 both leave remainder 0 and show as 12, told apart by the letter: 0:05 is
  // 12:05a, 12:05 is 12:05p and 13:05 is 1:05p.
  const int hour12 = e.time.hour % 12 == 0 ? 12 : e.time.hour % 12;
  std::snprintf(when, sizeof when, " %02d-%02d-%02d  %2d:%02d%c", e.time.month % 100, e.time.day % 100,
                e.time.year % 100, hour12, e.time.minute % 60, e.time.hour < 12 ? 'a' : 'p');
  // 8 + 1 + 3 + 10 puts the end of the size in column 22; the date's leading space then fills
  // column 23.
  return padded(e.base, 8) + " " + padded(e.extension, 3) + right_aligned(std::to_string(e.size), size_width) + when;
}

std::string totals_line(std::size_t files, std::uintmax_t bytes) {
  return right_aligned(std::to_string(files), count_width) + files_word +
         right_aligned(std::to_string(bytes), bytes_width) + " bytes";
}

std::string free_line(std::uintmax_t bytes_free) {
  // Computed from the same constants as the totals line, so a changed width moves both numbers
  // together.
  const std::size_t width = count_width + std::string(files_word).size() + bytes_width;
  return right_aligned(std::to_string(bytes_free), width) + " bytes free";
}

std::string listing(const std::vector<Entry>& entries, std::uintmax_t bytes_free) {
  const std::string end = "\r\n";
  std::string out = end;
  // The std::string is needed because two plain character pointers cannot be joined with +.
  out += std::string(" Volume in drive C is ") + volume_label + end;
  out += std::string(" Volume Serial Number is ") + serial_number + end;
  out += std::string(" Directory of ") + directory + end;
  out += end;
  std::uintmax_t total = 0;
  for (const Entry& e : entries) {
    out += file_line(e) + end;
    total += e.size;
  }
  // With no entries this still writes a line, with 0 files and 0 bytes.
  out += totals_line(entries.size(), total) + end;
  out += free_line(bytes_free) + end;
  return out;
}

}  // namespace dos_listing
