/*
 * Checks writing a file by way of a temporary one in the same folder: create names the target,
 * write fills the temporary file, and commit puts it at the name. Until the commit the old content
 * stays readable, and an object destroyed before it leaves nothing behind. A name held by
 * something other than a regular file is refused at create, and again at commit if it came later.
 * The tests work on real folders and compare whole listings to show that no temporary file stays.
 */
#include "files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Sorted because directory_iterator gives entries in no fixed order and the tests compare whole
// listings.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SafeFile, ANewNameAndARegularFileAreWrittenWholeAndNothingElseStays) {
  TempFolder folder;
  EXPECT_EQ(files::write_file(folder.path() / "NEW.CMF", "song"), "");
  EXPECT_EQ(folder.read("NEW.CMF"), "song");

  // Mode 0600 differs from what a new file usually gets, so the check after the commit can tell
  // kept permissions from default ones.
  const fs::path old = folder.write("OLD.CMF", "an older song");
  ::chmod(old.c_str(), 0600);
  files::SafeFile f;
  std::string error;
  ASSERT_TRUE(f.create(old, error)) << error;
  ASSERT_TRUE(f.write("new", error)) << error;
  EXPECT_EQ(f.temporary_path().parent_path(), folder.path()) << "the rename stays on one file system";
  // Ties the names really made to the pattern is_temporary_name accepts, which the last test
  // checks with fixed names.
  EXPECT_TRUE(files::is_temporary_name(f.temporary_path().filename().string()));
  EXPECT_EQ(folder.read("OLD.CMF"), "an older song") << "untouched until the new one is whole";
  ASSERT_TRUE(f.commit(error)) << error;
  EXPECT_EQ(folder.read("OLD.CMF"), "new");
  EXPECT_EQ(fs::status(old).permissions() & fs::perms::all, fs::perms(0600)) << "a replaced file keeps its permissions";

  {
    // Leaving the block runs the destructor with four bytes written and no commit.
    files::SafeFile half;
    ASSERT_TRUE(half.create(old, error)) << error;
    ASSERT_TRUE(half.write("half", error)) << error;
  }  // destroyed uncommitted
  EXPECT_EQ(folder.read("OLD.CMF"), "new");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"NEW.CMF", "OLD.CMF"})) << "no temporary file left";
}

// What stands at the name decides, never what a link points at.
TEST(SafeFile, WhatIsNotARegularFileIsRefusedBeforeAnythingIsWrittenAndStaysAsItWas) {
  TempFolder folder;
  TempFolder outside;
  const fs::path target = outside.write("precious.txt", "keep me");
  fs::create_directory(folder.path() / "dir.mp4");
  // Opening a FIFO for writing blocks while nobody reads it, so a refusal that came only after a
  // plain open would hang here.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.mp4").c_str(), 0644), 0);
  // Three links: to a regular file, to a folder and to nothing. All must be reported as links, so
  // the check may not follow them.
  fs::create_symlink(target, folder.path() / "out.mp4");
  fs::create_symlink("dir.mp4", folder.path() / "in.mp4");
  fs::create_symlink("nowhere", folder.path() / "dangling.mp4");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder.path() / "sock.mp4").string();
  // sun_path is a fixed array. Strictly less leaves room for the closing zero, which comes from
  // the zeroed address because copy adds none.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // bind makes the socket's entry in the folder, and closing the descriptor does not remove it, so
  // the listing taken next still holds after the close.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::vector<std::string> before = names_in(folder.path());

  struct Case {
    fs::path file;
    const char* says;
  };
  // The last three have no usable parent: "no" and "precious" do not exist in this folder, and
  // target is a regular file used as a folder. For these the system's own error text is expected.
  for (const Case& c : {Case{folder.path() / "dir.mp4", "is a folder"}, Case{folder.path() / "fifo.mp4", "is a FIFO"},
                        Case{"/dev/null", "is a device"}, Case{folder.path() / "out.mp4", "is a link"},
                        Case{folder.path() / "in.mp4", "is a link"}, Case{folder.path() / "dangling.mp4", "is a link"},
                        Case{folder.path() / "sock.mp4", "is a socket"},
                        Case{folder.path() / "no" / "show.mp4", "No such file or directory"},
                        Case{folder.path() / "precious" / "x", "No such file or directory"},
                        Case{target / "show.mp4", "Not a directory"}}) {
    // The bare check, create and write_file must give the same reason; write_file returns it as
    // its result, where an empty string means success.
    EXPECT_NE(files::refusal_to_replace(c.file).find(c.says), std::string::npos) << c.file;
    files::SafeFile f;
    std::string error;
    EXPECT_FALSE(f.create(c.file, error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(files::write_file(c.file, "x").find(c.says) != std::string::npos, true) << c.file;
  }
  ::close(sock);
  EXPECT_EQ(names_in(folder.path()), before) << "no temporary file, nothing replaced";
  EXPECT_TRUE(fs::is_fifo(folder.path() / "fifo.mp4"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "out.mp4"));
  EXPECT_EQ(testing_support::read_file(target), "keep me");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SafeFile, AFifoOrLinkPutAtTheNameWhileWritingIsLeftAndTheCommitFails) {
  TempFolder folder;
  TempFolder outside;
  const fs::path target = outside.write("precious.txt", "keep me");
  for (const bool fifo : {true, false}) {
    const fs::path name = folder.path() / "LATE.TXT";
    files::SafeFile f;
    std::string error;
    ASSERT_TRUE(f.create(name, error)) << error;
    ASSERT_TRUE(f.write("list", error)) << error;
    // The name was free at create, so only a second look at commit can catch what came since. A
    // plain rename would replace the FIFO or the link without complaint.
    if (fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    } else {
      fs::create_symlink(target, name);
    }
    EXPECT_FALSE(f.commit(error));
    EXPECT_NE(error.find(fifo ? "is a FIFO" : "is a link"), std::string::npos) << error;
    EXPECT_TRUE(fifo ? fs::is_fifo(name) : fs::is_symlink(name));
    // f is still alive here, so the failed commit itself must have removed the temporary file, not
    // the destructor.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"LATE.TXT"}) << "the temporary file is gone";
    // Frees the name for the next turn's create. For the link, remove takes the link and not its
    // target.
    fs::remove(name);
  }
  EXPECT_EQ(testing_support::read_file(target), "keep me");
}

// A path looked up afresh at commit would lead through the new link into elsewhere, which has to
// stay empty.
TEST(SafeFile, TheFileStaysInTheFolderItWasBegunInWhateverHappensToThatFolderName) {
  TempFolder root;
  fs::create_directory(root.path() / "show");
  files::SafeFile f;
  std::string error;
  ASSERT_TRUE(f.create(root.path() / "show" / "GIF.TXT", error)) << error;
  ASSERT_TRUE(f.write("list", error)) << error;
  // The folder moves away and a link to somewhere else takes its name.
  fs::rename(root.path() / "show", root.path() / "moved");
  fs::create_directory(root.path() / "elsewhere");
  fs::create_symlink("elsewhere", root.path() / "show");
  ASSERT_TRUE(f.commit(error)) << error;
  EXPECT_EQ(testing_support::read_file(root.path() / "moved" / "GIF.TXT"), "list");
  EXPECT_TRUE(fs::is_empty(root.path() / "elsewhere"));
}

// commit_as takes a bare name, which lands in the folder given to create.
TEST(SafeFile, CommittedUnderAnotherNameTheFinalNameIsLeftAsItWas) {
  TempFolder folder;
  folder.write("show.mp4", "the old video");
  files::SafeFile f;
  std::string error;
  ASSERT_TRUE(f.create(folder.path() / "show.mp4", error)) << error;
  ASSERT_TRUE(f.write("failure clip", error)) << error;
  ASSERT_TRUE(f.commit_as("show-failed.mp4", error)) << error;
  EXPECT_EQ(folder.read("show.mp4"), "the old video");
  EXPECT_EQ(folder.read("show-failed.mp4"), "failure clip");
}

// The shape is a non-empty name, then .part-, a number, a dash and a number up to the end. Each
// refused name breaks one piece of it, such as A.part-1-2b with a letter after the second number.
TEST(SafeFile, TemporaryNamesAreKnownByTheirShape) {
  for (const char* name : {"GIF.TXT.part-12-0", "A.GIF.part-99999-12345"}) EXPECT_TRUE(files::is_temporary_name(name));
  for (const char* name : {"GIF.TXT", ".part-1-2", "A.part-", "A.part-1", "A.part-x-1", "A.part-1-2b", "PART-1-2.GIF"})
    EXPECT_FALSE(files::is_temporary_name(name)) << name;
}

}  // namespace
