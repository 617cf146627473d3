#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/two_song_show.h"

namespace {

using testing_support::run_tambrix;
using testing_support::TempFolder;

struct AdviceCase {
  const char* name;
  std::vector<std::string> removed;
  int status;
  std::string show_line;  // the show's own, on standard output
  std::string advice;     // after it, on standard error; FOLDER stands for the folder
};

std::string with_folder(std::string text, const std::string& folder) {
  for (auto at = text.find("FOLDER"); at != std::string::npos; at = text.find("FOLDER", at + folder.size())) {
    text.replace(at, 6, folder);
  }
  return text;
}

TEST(FolderAdvice, AFolderWithoutWhatTheShowReadsFirstSaysWhatIsMissingAndWhatToDo) {
  const std::string no_title_picture =
      "tambrix: FOLDER has no PLAY.IMG, so the title screen had no picture; copy a GIF87a picture there under that "
      "name\n";
  const std::vector<AdviceCase> cases = {
      {"no picture list",
       {"GIF.TXT"},
       1,
       "File not found\n",
       "tambrix: FOLDER has no GIF.TXT; write the lists with: tambrix-lists FOLDER\n"},
      {"no song list",
       {"DIR.TXT"},
       1,
       "File not found\n",
       "tambrix: FOLDER has no DIR.TXT; write the lists with: tambrix-lists FOLDER\n"},
      {"no song list nor title picture",
       {"DIR.TXT", "PLAY.IMG"},
       1,
       "File not found\n",
       "tambrix: FOLDER has no DIR.TXT; write the lists with: tambrix-lists FOLDER\n" + no_title_picture},
      {"no title picture", {"PLAY.IMG"}, 0, "", no_title_picture},
      {"nothing missing", {}, 0, "", ""},
  };
  for (const AdviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder show;
    testing_support::write_two_song_show(show);
    for (const std::string& name : c.removed) std::filesystem::remove(show.path() / name);
    const auto run = run_tambrix(show.path(), {"--keys", "0:space", "--quiet"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.show_line);
    EXPECT_EQ(run.err, with_folder(c.advice, show.path().string()));
  }
}

TEST(FolderAdvice, AFolderThatDoesNotExistSaysSo) {
  TempFolder parent;
  const auto run = run_tambrix(parent.path() / "gone", {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tambrix: " + (parent.path() / "gone").string() + " does not exist\n");
  parent.write("file", std::string("x"));
  const auto file = run_tambrix(parent.path() / "file", {});
  const std::string file_name = (parent.path() / "file").string();
  EXPECT_EQ(file.err, "tambrix: " + file_name +
                          " is not a folder; tambrix plays a show folder. To make one of pictures and songs (MIDI or "
                          "CMF): tambrix-make " +
                          file_name + " MYSHOW, then tambrix MYSHOW\n");
}

}  // namespace
