/*
 * Runs the listing program as a process of its own on a temporary folder and judges it by its exit
 * status, its two output streams and the files it leaves. A test fills the folder first, then
 * calls run_lists, then takes the lists apart with lines_of and, where columns matter,
 * parse_file_line. What the program prints is captured in a second folder, scratch, so that the
 * captures don't turn up among the files being listed. The tests cover the layout of the lists,
 * which files are left out and why, and that a failed run leaves the old lists as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path lists_binary = fs::path(TAMBRIX_BUILD_DIR) / "tools/lists/tambrix-lists";

struct ListsRun {
  // Remains -1 when the program didn't end by exiting, for instance when a signal killed it.
  int status = -1;
  std::string out;
  std::string err;
};

// `shell_first`: what the shell does before it runs the binary (a limit on
// the size of the files it may write, say).
ListsRun run_lists(const std::string& folder_argument, const fs::path& scratch, const std::string& shell_first = "") {
  // The captures have fixed names, so a second run in the same scratch folder replaces those of
  // the first; its results must be read before that, as they are here.
  const fs::path out_file = scratch / "stdout.txt";
  const fs::path err_file = scratch / "stderr.txt";
  // Paths stand in single quotes, so they may hold blanks but no single quote. shell_first goes in
  // as it is and must bring its own separator, such as "; ". The timeout turns a program that
  // hangs into a failed status after 20 seconds.
  const std::string command = shell_first + "timeout 20 '" + lists_binary.string() + "' '" + folder_argument + "' >'" +
                              out_file.string() + "' 2>'" + err_file.string() + "'";
  const int raw = std::system(command.c_str());
  ListsRun run;
  // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning just when
  // WIFEXITED holds.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = testing_support::read_file(out_file);
  run.err = testing_support::read_file(err_file);
  return run;
}

// Splits at CR LF. A tail without it is kept but marked, so "a\r\nb" gives "a" and "b<no CR LF>"
// and a comparison shows the missing ending. Text that ends in CR LF adds no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A file line as a reader of the listing takes it apart by columns.
struct ParsedLine {
  std::string base, extension, size, date, time;
};

// Fixed columns counted from 0: extension at 9, size right-aligned in the ten from 12, date at 23,
// time at 33 with its a or p as the sixth character. substr throws if a line is too short to reach
// a column, so callers first check that they have the line they expect.
ParsedLine parse_file_line(const std::string& line) {
  ParsedLine p;
  p.base = line.substr(0, line.find(' '));
  p.extension = line.substr(9, 3);
  p.size = line.substr(12, 10);
  p.date = line.substr(23, 8);
  p.time = line.substr(33, 6);
  return p;
}

// "     99999" has its first digit at 5 and its last at 9, so 9 - 5 + 1 = 5 characters are kept. A
// string of blanks alone gives "".
std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Takes local time as a person writes it; std::tm counts years from 1900 and months from 0, so
// March 1993 becomes 93 and 2. With tm_isdst at -1, mktime works out daylight saving itself and
// the hour in the listing comes back as given.
void set_time(const fs::path& file, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
}

class ShowLists : public testing::Test {
 protected:
  void SetUp() override {
    // Every test here starts the program, so without it they are all skipped.
    if (!fs::exists(lists_binary)) GTEST_SKIP() << "tambrix-lists is not built";
  }
  testing_support::TempFolder folder;
  testing_support::TempFolder scratch;
};

TEST_F(ShowLists, ListingHasTheColumnsOfADosDirectoryListing) {
  // The files are written out of order and in mixed case, while the list is expected sorted and in
  // upper case. The times try both ends of the 12-hour clock: 0:05 must read 12:05a and 23:59 must
  // read 11:59p.
  set_time(folder.write("sunset.gif", std::string(123456, 'x')), 1993, 3, 15, 10, 22);
  set_time(folder.write("A.GIF", std::string(7, 'x')), 1993, 3, 15, 0, 5);
  set_time(folder.write("Castle.Gif", std::string(4711, 'x')), 1999, 12, 31, 23, 59);
  folder.write("NOTES.TXT", "not listed");
  ASSERT_EQ(run_lists(folder.path().string(), scratch.path()).status, 0);

  const std::vector<std::string> lines = lines_of(folder.read("GIF.TXT"));
  // The total is 7 + 4711 + 123456 = 128174; NOTES.TXT adds nothing to it.
  const std::vector<std::string> expected = {"",
                                             " Volume in drive C is TAMBRIX",
                                             " Volume Serial Number is 1A2B-3C4D",
                                             " Directory of C:\\SHOW",
                                             "",
                                             "A        GIF         7 03-15-93  12:05a",
                                             "CASTLE   GIF      4711 12-31-99  11:59p",
                                             "SUNSET   GIF    123456 03-15-93  10:22a",
                                             "        3 file(s)     128174 bytes"};
  // The one extra line gives the free space, which differs from disk to disk. It is checked by
  // position alone: the words start at column 28, and nothing but blanks comes before the digits.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  const std::string& free_line = lines.back();
  EXPECT_EQ(free_line.find(" bytes free"), 28u) << free_line;
  EXPECT_EQ(free_line.find_first_not_of(' '), free_line.find_first_of("0123456789"));
}

TEST_F(ShowLists, FileLinesParseBackByColumn) {
  folder.write("ODE.CMF", std::string(2048, 'x'));
  folder.write("grace.cmf", std::string(99999, 'x'));
  folder.write("PLAY.IMG", "title");
  folder.write("SKY.GIF", std::string(10, 'x'));
  ASSERT_EQ(run_lists(folder.path().string(), scratch.path()).status, 0);

  const std::vector<std::string> lines = lines_of(folder.read("DIR.TXT"));
  // Five heading lines, two files, the total and the free space make nine. With one picture
  // GIF.TXT has eight, and an empty folder gives seven.
  ASSERT_EQ(lines.size(), 9u);
  const ParsedLine grace = parse_file_line(lines[5]);
  const ParsedLine ode = parse_file_line(lines[6]);
  EXPECT_EQ(grace.base, "GRACE");
  EXPECT_EQ(grace.extension, "CMF");
  EXPECT_EQ(trimmed(grace.size), "99999");
  EXPECT_EQ(ode.base, "ODE");
  EXPECT_EQ(trimmed(ode.size), "2048");
  EXPECT_EQ(lines[7], "        2 file(s)     102047 bytes");
  for (const ParsedLine& p : {grace, ode}) {
    // These files carry the time at which the test ran, so the separators can be checked but not
    // the digits.
    EXPECT_EQ(p.date[2], '-');
    EXPECT_EQ(p.date[5], '-');
    EXPECT_EQ(p.time[2], ':');
    EXPECT_TRUE(p.time[5] == 'a' || p.time[5] == 'p') << p.time;
  }
  const std::vector<std::string> pictures = lines_of(folder.read("GIF.TXT"));
  ASSERT_EQ(pictures.size(), 8u);
  EXPECT_EQ(parse_file_line(pictures[5]).base, "SKY");
  // The first GIF after the first column is the extension itself, which is what a reader searching
  // the line for those letters needs.
  EXPECT_EQ(pictures[5].find("GIF", 1), 9u);
}

TEST_F(ShowLists, EmptyFolderGivesListsWithNoFiles) {
  ASSERT_EQ(run_lists(folder.path().string(), scratch.path()).status, 0);
  for (const char* list : {"GIF.TXT", "DIR.TXT"}) {
    const std::vector<std::string> lines = lines_of(folder.read(list));
    ASSERT_EQ(lines.size(), 7u) << list;
    EXPECT_EQ(lines[5], "        0 file(s)          0 bytes");
  }
}

TEST_F(ShowLists, WritesOnlyTheTwoLists) {
  folder.write("A.GIF", "x");
  folder.write("B.CMF", "y");
  ASSERT_EQ(run_lists(folder.path().string(), scratch.path()).status, 0);
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder.path())) names.push_back(item.path().filename().string());
  // A directory yields its names in no set order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.GIF", "B.CMF", "DIR.TXT", "GIF.TXT"}));
}

TEST_F(ShowLists, LeavesOutWhatTheShowCannotOpenSayingWhichAndWhy) {
  // The link leads to a real file with a picture's name, so it is being a link that keeps it out
  // of the list, not a missing target.
  const fs::path outside = scratch.write("OUTSIDE.GIF", std::string(555, 'x'));
  fs::create_symlink(outside, folder.path() / "LINK.GIF");
  fs::create_directory(folder.path() / "SUB.GIF");
  fs::create_directory(folder.path() / "SUB");
  // A good name one level down shows that the program doesn't go into subfolders.
  folder.write("SUB/INNER.GIF", "x");
  folder.write("LongPicture.gif", "x");
  folder.write(".hidden.gif", "x");
  // The two names differ in case alone, so the test needs a file system that keeps them as two
  // files. The one already in upper case is kept.
  folder.write("SKY.GIF", "x");
  folder.write("Sky.gif", "x");
  folder.write("CMFSONG.CMF", "x");
  folder.write("ACMFB.CMF", "x");
  folder.write("OK.GIF", "x");
  folder.write("GOOD.CMF", "x");
  const ListsRun run = run_lists(folder.path().string(), scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string pictures = folder.read("GIF.TXT");
  const std::string songs = folder.read("DIR.TXT");
  EXPECT_NE(pictures.find("OK       GIF"), std::string::npos);
  EXPECT_NE(pictures.find("SKY      GIF"), std::string::npos);
  // SKY and OK are the two pictures that remain, GOOD the one song. The counts would give away an
  // extra line even if its name were not among those searched for below.
  EXPECT_NE(pictures.find("        2 file(s)"), std::string::npos) << pictures;
  EXPECT_NE(songs.find("GOOD     CMF"), std::string::npos);
  EXPECT_NE(songs.find("        1 file(s)"), std::string::npos) << songs;
  // The names are sought in upper case, as the lists write them.
  for (const char* gone : {"LINK", "SUB", "INNER", "LONG", "HIDDEN", "CMFSONG", "ACMFB"}) {
    EXPECT_EQ((pictures + songs).find(gone), std::string::npos) << gone;
  }

  struct Reason {
    const char* name;
    const char* why;
  };
  const Reason reasons[] = {
      {"LINK.GIF", "a link; the lists name only the folder's own files"},
      {"SUB.GIF", "a folder, not a file"},
      {"LongPicture.gif", "not an 8.3 name, which DOS cannot open"},
      {".hidden.gif", "a hidden file (its name begins with a dot)"},
      {"Sky.gif", "differs from SKY.GIF only in case, and DOS opens only one of them"},
      {"CMFSONG.CMF", "holds the letters CMF, which the show reads as the end of a song's name"},
      {"ACMFB.CMF", "holds the letters CMF, which the show reads as the end of a song's name"},
  };
  for (const Reason& r : reasons) {
    // The search text runs from the program's name to the newline, so the whole message must
    // match, not just the file's name.
    EXPECT_NE(run.err.find(std::string("tambrix-lists: left out ") + r.name + ": " + r.why + "\n"), std::string::npos)
        << r.name << " in:\n"
        << run.err;
  }
  // The wording follows the number: "2 pictures" but "1 song".
  EXPECT_EQ(run.out, "tambrix-lists: wrote " + (folder.path() / "GIF.TXT").string() + " (2 pictures) and " +
                         (folder.path() / "DIR.TXT").string() + " (1 song)\n");
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A list's name held by anything but a regular file is refused at once
// (a FIFO used to hold the writer for ever, a link to be written through),
// and neither list is touched.
TEST_F(ShowLists, AListNameThatIsNoRegularFileIsRefusedAndBothListsAreLeft) {
  const fs::path outside = scratch.write("precious.txt", "keep me");
  struct Case {
    const char* list;
    const char* other;
    const char* says;
  };
  // Each list's name is blocked in turn, so the refusal can't depend on which list is written
  // first. The other name holds an old list, which must survive.
  for (const Case& c : {Case{"GIF.TXT", "DIR.TXT", "is a FIFO"}, Case{"DIR.TXT", "GIF.TXT", "is a FIFO"},
                        Case{"GIF.TXT", "DIR.TXT", "is a link"}, Case{"DIR.TXT", "GIF.TXT", "is a link"},
                        Case{"DIR.TXT", "GIF.TXT", "is a folder"}}) {
    testing_support::TempFolder show;
    show.write("A.GIF", "x");
    show.write("B.CMF", "y");
    show.write(c.other, "the old list");
    const fs::path at = show.path() / c.list;
    const std::string says = c.says;
    if (says == "is a FIFO") {
      // Opening a FIFO waits for a partner at the other end. If the program did so here, the
      // timeout would end it and the status would not be 1.
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
    }
    if (says == "is a link") fs::create_symlink(outside, at);
    if (says == "is a folder") fs::create_directory(at);
    // Taken after the obstacle is in place, so the comparison shows exactly what the run added or
    // removed.
    const auto before = names_in(show.path());
    const ListsRun run = run_lists(show.path().string(), scratch.path());
    EXPECT_EQ(run.status, 1) << c.list << " " << c.says;
    EXPECT_NE(run.err.find(std::string(c.list) + " " + c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(names_in(show.path()), before) << "no temporary file left";
    EXPECT_EQ(show.read(c.other), "the old list");
  }
  // Checked after the loop, so it covers both of the link cases: neither may have written through
  // to the target.
  EXPECT_EQ(testing_support::read_file(outside), "keep me");
}

// A disk that fills (here a limit on the size of the files it may write)
// is named as the cause; the old lists stay whole.
TEST_F(ShowLists, AFullDiskIsNamedAndTheOldListsStay) {
  // More than the 512 bytes that the shell lets it write (its standard
  // error is a file too).
  for (int n = 0; n < 20; ++n) folder.write("P" + std::to_string(n) + ".GIF", "x");
  folder.write("GIF.TXT", "the old pictures");
  folder.write("DIR.TXT", "the old songs");
  // Going over the limit normally kills a process with SIGXFSZ. The empty trap makes the shell
  // ignore that signal, and the program inherits this, so its write fails with "File too large"
  // and it can report the cause.
  const ListsRun run = run_lists(folder.path().string(), scratch.path(), "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write the lists in " + folder.path().string() + ": cannot write " +
                         (folder.path() / "GIF.TXT").string() + ": File too large\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.read("GIF.TXT"), "the old pictures");
  EXPECT_EQ(folder.read("DIR.TXT"), "the old songs");
  // Any other name would be a half-written temporary file left behind.
  for (const std::string& name : names_in(folder.path()))
    EXPECT_TRUE(name == "GIF.TXT" || name == "DIR.TXT" || name.ends_with(".GIF")) << name << " left";
}

TEST_F(ShowLists, NamesReachTheTerminalWithTheirControlCharactersWrittenOut) {
  // Neither file can be listed, so both names must appear in the messages, with the escape
  // character as \033 and the newline as \n, each in plain characters.
  folder.write("\033[31mRED.GIF", "x");
  folder.write("TWO\nLINES.GIF", "x");
  const ListsRun run = run_lists(folder.path().string(), scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find('\033'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("left out \\033[31mRED.GIF: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("left out TWO\\nLINES.GIF: "), std::string::npos) << run.err;
  // One newline ends each of the two messages; a third would mean that the one inside the name had
  // come through.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

TEST_F(ShowLists, HelpSaysWhatItWritesAndLeavesOut) {
  const ListsRun run = run_lists("--help", scratch.path());
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 matches at the very start alone, so the usage line must come first.
  EXPECT_EQ(run.out.rfind("usage: tambrix-lists FOLDER\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("left out"), std::string::npos);
  // A wrong option gives 2, as a missing folder does below, while a run that can't write its lists
  // gives 1.
  EXPECT_EQ(run_lists("--nonsense", scratch.path()).status, 2);
}

TEST_F(ShowLists, RefusesAFolderThatDoesNotExist) {
  const fs::path missing = scratch.path() / "missing";
  const ListsRun run = run_lists(missing.string(), scratch.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
  // The refused folder must not have been created along the way.
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
