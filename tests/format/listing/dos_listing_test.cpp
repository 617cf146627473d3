#include "format/listing/dos_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dos_listing::DosTime;
using dos_listing::Entry;

struct FileLineCase {
  const char* what;
  Entry entry;
  const char* line;
};

class DosListingFileLine : public testing::TestWithParam<FileLineCase> {};

TEST_P(DosListingFileLine, PutsEachFieldInItsColumns) {
  EXPECT_EQ(dos_listing::file_line(GetParam().entry), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosListingFileLine,
                         testing::Values(FileLineCase{"morning",
                                                      {"SUNSET", "GIF", 123456, DosTime{1993, 3, 15, 10, 22}},
                                                      "SUNSET   GIF    123456 03-15-93  10:22a"},
                                         FileLineCase{"midnight",
                                                      {"A", "CMF", 0, DosTime{2024, 12, 31, 0, 5}},
                                                      "A        CMF         0 12-31-24  12:05a"},
                                         FileLineCase{"noon",
                                                      {"ODE", "CMF", 2048, DosTime{1999, 1, 2, 12, 0}},
                                                      "ODE      CMF      2048 01-02-99  12:00p"},
                                         FileLineCase{"evening",
                                                      {"TWINKLE", "CMF", 99, DosTime{2000, 7, 4, 23, 59}},
                                                      "TWINKLE  CMF        99 07-04-00  11:59p"},
                                         FileLineCase{"no_extension_and_a_full_name",
                                                      {"ABCDEFGH", "", 1234567890, DosTime{1993, 1, 1, 9, 7}},
                                                      "ABCDEFGH    1234567890 01-01-93   9:07a"}),
                         [](const testing::TestParamInfo<FileLineCase>& param) {
                           return std::string(param.param.what);
                         });

TEST(DosListing, TheFreeSpaceEndsUnderTheTotalsByteCount) {
  const std::string totals = dos_listing::totals_line(6, 358179);
  const std::string free = dos_listing::free_line(12345678);
  EXPECT_EQ(totals, "        6 file(s)     358179 bytes");
  EXPECT_EQ(totals.find(" bytes"), free.find(" bytes free"));
  EXPECT_EQ(free.substr(free.find_first_not_of(' ')), "12345678 bytes free");
}

TEST(DosListing, IsASavedDirListingWithEveryLineEndedByCrLf) {
  const std::vector<Entry> entries = {{"CANON", "CMF", 100, {}}, {"ODE", "CMF", 23, {}}};
  const std::string listing = dos_listing::listing(entries, 5000);
  const std::string expected = std::string("\r\n") + " Volume in drive C is TAMBRIX\r\n" +
                               " Volume Serial Number is 1A2B-3C4D\r\n" + " Directory of C:\\SHOW\r\n" + "\r\n" +
                               dos_listing::file_line(entries[0]) + "\r\n" + dos_listing::file_line(entries[1]) +
                               "\r\n" + dos_listing::totals_line(2, 123) + "\r\n" + dos_listing::free_line(5000) +
                               "\r\n";
  EXPECT_EQ(listing, expected);
}

}  // namespace
