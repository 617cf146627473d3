#include "support/listing_line.h"

#include "format/listing/dos_listing.h"

namespace testing_support {

std::string listing_line(const std::string& base, const std::string& extension, std::uintmax_t size) {
  dos_listing::Entry entry;
  entry.base = base;
  entry.extension = extension;
  entry.size = size;
  entry.time = {1993, 1, 2, 10, 20};
  return dos_listing::file_line(entry);
}

}  // namespace testing_support
