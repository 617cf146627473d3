/*
 * Checks the escaped form in which file names are shown, and the folder lock that names the
 * process holding it.
 */
#include "files/shown_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "files/folder_lock.h"
#include "support/temp_folder.h"

namespace {

TEST(ShownName, ControlCharactersAreWrittenOutAndTheRestIsKept) {
  struct Case {
    std::string name, shown;
  };
  // Newline, tab and return get short escapes, other control bytes three octal digits: 0x7f
  // becomes \177. Bytes above that, backslashes and quotes pass unchanged.
  for (const Case& c :
       {Case{"IMG0042.GIF", "IMG0042.GIF"}, Case{"a\nb.mid", "a\\nb.mid"}, Case{"\033[31mred.png", "\\033[31mred.png"},
        Case{"tab\there\r", "tab\\there\\r"}, Case{std::string("nul\0x", 5), "nul\\000x"}, Case{"del\x7f", "del\\177"},
        Case{"caf\xc3\xa9 \\ 'q'.mid", "caf\xc3\xa9 \\ 'q'.mid"}}) {
    EXPECT_EQ(files::shown_name(c.name), c.shown);
  }
}

TEST(FolderLock, ASecondTakerIsToldWhoHoldsItUntilItIsLetGo) {
  testing_support::TempFolder folder;
  std::string error;
  {
    files::FolderLock first;
    ASSERT_TRUE(first.take(folder.path(), error)) << error;
    // Both locks belong to this process, so the refusal must work between two objects too.
    files::FolderLock second;
    EXPECT_FALSE(second.take(folder.path(), error));
    EXPECT_NE(error.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << error;
  }
  files::FolderLock after;
  EXPECT_TRUE(after.take(folder.path(), error)) << error;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no lock file";
}

}  // namespace
