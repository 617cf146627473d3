// tambrix-make run as a user runs it, on a folder of every kind of input,
// and the show it makes played to its end headless.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "convert/midi/midi_fixtures.h"
#include "convert/picture/announcement_colours.h"
#include "convert/picture/picture_fixtures.h"
#include "convert/picture/show_picture.h"
#include "convert/show/progress.h"
#include "convert/show/show_songs.h"
#include "support/cmf_reader.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"

namespace {

namespace fs = std::filesystem;
using convert::picture::Rgb;
using convert_testing::Format;
using testing_support::TempFolder;

// Status stays -1 until a normal exit replaces it, and no test expects -1. The text in out is
// standard output and standard error together, in the order they were written.
struct MakeRun {
  int status = -1;
  std::string out;
};

// The command goes through the shell, so args is shell text: a path with a space in it has to
// arrive already quoted. The text of shell_first runs in that same shell ahead of the program, and
// the output is read back into a string before scratch goes out of scope.
MakeRun run_make(const std::string& args, const std::string& shell_first = "") {
  TempFolder scratch;
  const std::string command =
      shell_first + std::string(TAMBRIX_MAKE_BINARY) + " " + args + " >" + (scratch.path() / "out").string() + " 2>&1";
  // std::system gives back a wait status and not the exit code: on Linux an exit with 4 comes back
  // as 1024, and WEXITSTATUS turns it into 4 again.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::read_file(scratch.path() / "out")};
}

// With files of at most `blocks` x 512 bytes, and SIGXFSZ ignored, so that
// a write past it fails as on a full disk (its output is such a file too).
MakeRun run_make_limited(const std::string& args, int blocks) {
  // Both settings are made in the shell that starts the program, which inherits them: an ignored
  // signal stays ignored across exec, and so does the size limit. With blocks = 64 the largest
  // file is 64 x 512 = 32,768 bytes.
  return run_make(args, "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; ");
}

// Where the show was at each announcement at (50, 100): the text, and the
// colours it stands in on the picture shown last.
struct Announcement {
  // The name of the picture as the trace gives it, empty if the text was drawn before one was
  // shown. The two numbers are indexes into that picture's palette.
  std::string text, picture;
  int fg = 0, bg = 0;
};

// One pass in trace order: the order of the events is all that ties a text to its picture, so the
// trace must not be sorted or filtered before it comes here.
std::vector<Announcement> announcements(const std::vector<testing_support::TraceEvent>& trace) {
  std::vector<Announcement> out;
  std::string picture;
  for (const auto& e : trace) {
    if (e.ev == "gif") picture = e["name"];
    // Values in the trace are text, so y is compared as text. The composer's line, drawn at 116,
    // is passed over here.
    if (e.ev == "draw_text" && e["y"] == "100")
      out.push_back({e["text"], picture, std::stoi(e["fg"]), std::stoi(e["bg"])});
  }
  return out;
}

// The end-to-end case: good, broken and misnamed inputs go in together, and the trace of the
// played show is then checked against the files the maker wrote.
TEST(MakeAndPlay, EveryKindOfInputBecomesAShowThatPlaysToItsEnd) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  fs::create_directories(in);
  // Writes a 160 x 120 picture in nearly one colour, so that the given colour decides how hard it
  // is to find a readable announcement colour on it.
  const auto picture = [&](const char* name, Format format, Rgb colour) {
    convert_testing::write_picture(in / name,
                                   convert_testing::drawn(160, 120,
                                                          [colour](int x, int y) {
                                                            // Flipping bit 3 makes tiles 8 pixels wide and high
                                                            // and cannot leave the range of a byte: a green of
                                                            // 250 becomes 242 in every other column of tiles,
                                                            // where adding 8 would wrap round.
                                                            return Rgb{colour.r,
                                                                       static_cast<std::uint8_t>(colour.g ^ (x & 8)),
                                                                       static_cast<std::uint8_t>(colour.b ^ (y & 8))};
                                                          }),
                                   format);
  };
  // The colours run from nearly white through strong red, green and blue to nearly black, so the
  // contrast check further down meets light, dark and saturated backgrounds.
  picture("p1 photo.jpg", Format::jpeg, {250, 250, 250});
  picture("p2.png", Format::png, {10, 10, 10});
  picture("p3.webp", Format::webp, {200, 30, 30});
  picture("p4.gif", Format::gif89a, {30, 200, 30});
  picture("p5.gif", Format::interlaced_gif, {30, 30, 200});
  picture("p6.png", Format::png16, {120, 120, 120});
  picture("p7.png", Format::grey_png, {180, 180, 180});
  // 17.5 million pixels, far larger than the other inputs; it counts among the nine pictures
  // expected at the end.
  convert_testing::write_large_jpeg(in / "p8 huge.jpg", 5000, 3500);
  folder.write("in/p9 broken.jpg", std::string(400, 'x'));
  // Renamed: a JPEG under a picture-list name the show would refuse.
  convert_testing::write_picture(in / "renamed.gif", convert_testing::photo_like(160, 120), Format::jpeg);
  // The underscore is part of the stored title; the show is expected to announce it as "One Song".
  folder.write("in/s1.cmf", convert_testing::one_note_cmf("One_Song", "First Composer"));
  // With no title stored, the announcement falls back on the file's name, "S2".
  folder.write("in/s2.cmf", convert_testing::one_note_cmf("", ""));
  // It starts with the CMF signature, so it is taken for a song and then fails inside the header.
  // That is why the reason expected below differs from the one for a file of no known kind.
  folder.write("in/s3 broken.cmf", "CTMF and nothing");
  // Three bars of 2 s each give the 0:06 expected in the output, and the name passed here is the
  // title expected there.
  folder.write("in/s4.mid", convert_testing::midi_loop(3, "A Tiny Tune"));
  for (int i = 5; i <= 11; ++i)
    folder.write("in/s" + std::to_string(i) + ".cmf", convert_testing::one_note_cmf("Song " + std::to_string(i), ""));

  // The two paths are not quoted, which works while the temporary folder's path holds no spaces.
  // The spaces in the input names do not matter, as the shell does not see those names.
  const MakeRun made = run_make(in.string() + " " + show.string());
  // Broken inputs are skipped with a line each and do not change the status: it is 0 as long as a
  // show was made.
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_NE(made.out.find("skipped " + (in / "p9 broken.jpg").string() + ": "), std::string::npos) << made.out;
  EXPECT_NE(
      made.out.find("skipped " + (in / "s3 broken.cmf").string() + ": a broken CMF file: cut off inside its header"),
      std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("made S4.CMF from " + (in / "s4.mid").string() + ": 0:06 \"A Tiny Tune\""), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("Play it: "), std::string::npos) << made.out;

  const testing_support::BinaryRun run = testing_support::run_tambrix(show, {"--keys", "0:space", "--until", "600"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> shown;
  // One event for each picture shown, the title picture included; a status other than 1 fails the
  // test and names the picture.
  for (const auto& e : testing_support::events_of(run.trace, "gif")) {
    EXPECT_EQ(e["status"], "1") << e["name"];
    shown.push_back(e["name"]);
  }
  EXPECT_EQ(shown.front(), "PLAY.IMG");
  for (const auto& e : testing_support::events_of(run.trace, "draw_text"))
    EXPECT_EQ(e["text"].find("I CAN'T DISPLAY"), std::string::npos);
  // Every song announced, in order, in colours that read on its picture.
  const std::vector<Announcement> announced = announcements(run.trace);
  // The order is by the numbers in the file names: as plain text s10 and s11 would come before s2.
  // The broken s3 has no entry, which leaves ten songs of the eleven.
  const std::vector<std::string> titles = {"One Song", "S2",     "A Tiny Tune", "Song 5",  "Song 6",
                                           "Song 7",   "Song 8", "Song 9",      "Song 10", "Song 11"};
  // This has to be an ASSERT, as the loop below uses the same index for both lists. The lambda
  // builds its listing only when the check fails.
  ASSERT_EQ(announced.size(), titles.size()) << [&] {
    std::string all;
    for (const Announcement& a : announced) all += a.text + " on " + a.picture + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_EQ(announced[i].text, "Kai Twpa =a /e\\w<e to... " + titles[i]);
    // The palette is read from the file in the show folder, because the trace holds only indexes,
    // which mean nothing without the picture they were drawn on.
    const gif87a::Picture shown_picture = convert_testing::decode_gif(show / announced[i].picture).picture;
    // The contrast function takes the foreground alone and not the box colour from the trace.
    // Checking first that the box drawn is the one belonging to that foreground makes the contrast
    // result hold for what was on the screen.
    EXPECT_EQ(announced[i].bg, convert::picture::announcement_box_index(announced[i].fg));
    EXPECT_GE(
        convert::picture::announcement_contrast_of(shown_picture.palette, static_cast<std::uint8_t>(announced[i].fg)),
        convert::picture::announcement_contrast);
  }
  EXPECT_EQ(testing_support::events_of(run.trace, "exit").back()["reason"], "normal end");
  // One song for each of the nine pictures that could be made: every one shown.
  std::set<std::string> pictures(shown.begin() + 1, shown.end());
  // The title picture, first in the list, is left out. Ten songs over nine pictures show at least
  // one picture twice, and the set counts it once.
  EXPECT_EQ(pictures.size(), 9u);

  // The title screen's lines stand on the standard colours.
  const gif87a::Picture title = convert_testing::decode_gif(show / "PLAY.IMG").picture;
  EXPECT_LE(title.width, convert::picture::title_width);
  EXPECT_LE(title.height, convert::picture::title_height);
  // The palette is a flat run of red, green and blue bytes, so entry i starts at byte 3 x i: entry
  // 15 is bytes 45 to 47.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ((Rgb{title.palette[static_cast<std::size_t>(i) * 3], title.palette[static_cast<std::size_t>(i) * 3 + 1],
                   title.palette[static_cast<std::size_t>(i) * 3 + 2]}),
              convert::picture::standard_colours()[static_cast<std::size_t>(i)]);

  // A second run has nothing to do.
  const MakeRun again = run_make(in.string() + " " + show.string());
  EXPECT_EQ(again.status, 0);
  // The search is case-sensitive: it looks for the lines that begin "made NAME from", not for the
  // word "Made" as the closing summary writes it.
  EXPECT_EQ(again.out.find("made "), std::string::npos) << again.out;
}

// --titles FILE gives songs their titles and composers, CMF and MIDI alike:
// the show draws them; a line naming no song and a line that is not one are
// noted; a title changed makes its song again.
TEST(MakeAndPlay, TheTitlesFileNamesTheSongsTheShowAnnounces) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  fs::create_directories(in);
  convert_testing::write_picture(in / "p.png", convert_testing::photo_like(160, 120), Format::png);
  folder.write("in/a.cmf", convert_testing::one_note_cmf("Old_Title", "Old Composer"));
  folder.write("in/b.mid", convert_testing::midi_loop(2, "Track Name"));
  folder.write("in/c.cmf", convert_testing::one_note_cmf("Kept", ""));
  // Each call writes the whole file anew, and only the title of a.cmf differs. The lines cover a
  // bare file name, a full path, a line ending in CR LF and an accented letter. The comment line
  // counts too, which makes the line without a tab number 5.
  const auto titles = [&](const std::string& a_title) {
    folder.write("titles.txt", "# songs\na.cmf\t" + a_title + "\tTraditional\n" + (in / "b.mid").string() +
                                   "\tCaf\xC3\xA9 Tune\r\ngone.mid\tNobody\nc.cmf no tab here\n");
  };
  titles("Greensleeves");
  const std::string args =
      "--titles " + (folder.path() / "titles.txt").string() + " " + in.string() + " " + show.string();
  const MakeRun made = run_make(args);
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_NE(made.out.find("Note: the titles file names gone.mid, which is not among the songs."), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("Note: line 5 of the titles file is not FILE, a tab, TITLE"), std::string::npos) << made.out;

  // Plays the show afresh on each call, so a later call sees the songs as they were last made.
  // Titles are drawn at y 100 and composers at y 116.
  const auto drawn = [&] {
    const testing_support::BinaryRun run = testing_support::run_tambrix(show, {"--keys", "0:space", "--quiet"});
    std::vector<std::string> texts;
    for (const auto& e : testing_support::events_of(run.trace, "draw_text"))
      if (e["y"] == "100" || e["y"] == "116") texts.push_back(e["text"]);
    return texts;
  };
  // Three songs give four texts: only a.cmf has a composer. The accent of the second title is
  // dropped for drawing, and c.cmf keeps the title stored in it because its line was not accepted.
  EXPECT_EQ(drawn(),
            (std::vector<std::string>{"Kai Twpa =a /e\\w<e to... Greensleeves", " apto tome Traditional",
                                      "Kai Twpa =a /e\\w<e to... Cafe Tune", "Kai Twpa =a /e\\w<e to... Kept"}));

  // No input file is touched here, only the titles file, so a remade A.CMF shows that the title
  // counts when the maker decides what is out of date. B.CMF, with its title unchanged, must be
  // kept.
  titles("Scarborough Fair");
  const MakeRun again = run_make(args);
  EXPECT_NE(again.out.find("made A.CMF"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("kept B.CMF"), std::string::npos) << again.out;
  EXPECT_EQ(drawn().front(), "Kai Twpa =a /e\\w<e to... Scarborough Fair");

  // A titles file that was asked for and cannot be read ends the run; it is not treated as an
  // empty one.
  const MakeRun unreadable =
      run_make("--titles " + (folder.path() / "none.txt").string() + " " + in.string() + " " + show.string());
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.out.find("No show made: cannot read the titles file"), std::string::npos) << unreadable.out;
}

// Many MIDI files are long game or dance loops: 40 minutes is more than the
// show's 65,532 bytes hold.
TEST(MakeAndPlay, AMidiSongTooLongIsCutAtABarLineAndTheSummarySaysWhere) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  fs::create_directories(in);
  convert_testing::write_picture(in / "photo.png", convert_testing::photo_like(160, 120), Format::png);
  // 1,200 bars of 2 s are 2,400 s, the 40:00 the messages name.
  folder.write("in/long loop.mid", convert_testing::midi_loop(1200));

  const MakeRun made = run_make(in.string() + " " + show.string());
  ASSERT_EQ(made.status, 0) << made.out;
  const std::size_t line = made.out.find("made LONGLOOP.CMF");
  ASSERT_NE(line, std::string::npos) << made.out;
  // Only this one line is searched below, so that the closing summary, which repeats the same
  // words, cannot satisfy the checks in its place.
  const std::string said = made.out.substr(line, made.out.find('\n', line) - line);
  const std::size_t bar_at = said.find("(the end of bar ");
  ASSERT_NE(bar_at, std::string::npos) << said;
  EXPECT_NE(said.find(" of 40:00 to fit the show's 65,532 bytes"), std::string::npos) << said;
  // The phrase searched for is 16 characters long, so the number starts there, and stoi stops at
  // the bracket after it. Taking the bar from the output lets the cut move when the encoding of
  // songs changes; the checks below then hold the file to the bar that was announced.
  const int bar = std::stoi(said.substr(bar_at + 16));
  // The closing summary says it again, for those who read only that.
  EXPECT_NE(made.out.find("Note: LONGLOOP.CMF (from long loop.mid) is cut at " +
                          convert::show::Progress::clock_text(2.0 * bar) + " (the end of bar " + std::to_string(bar) +
                          ") of 40:00 to fit the show's 65,532 bytes.\n"),
            std::string::npos)
      << made.out;
  EXPECT_NE(testing_support::read_file(show / "DIR.TXT").find("LONGLOOP"), std::string::npos);

  // The song ends where that bar does (a bar is 2 s), with every note
  // released, within the show's limit.
  const std::string bytes = testing_support::read_file(show / "LONGLOOP.CMF");
  EXPECT_LE(bytes.size(), 65532u);
  // The lower bound keeps the cut from coming too early: the file must lie between 64,533 and
  // 65,532 bytes, so less than 1,000 bytes go unused.
  EXPECT_GT(bytes.size(), 65532u - 1000);
  const testing_support::CmfFile cmf = testing_support::read_cmf({bytes.begin(), bytes.end()});
  ASSERT_TRUE(cmf.error.empty()) << cmf.error;
  EXPECT_TRUE(cmf.ended);
  // One tick of tolerance allows for the rounding of times to whole ticks.
  EXPECT_NEAR(cmf.end_tick, convert_testing::song_ticks(2.0 * bar), 1.0);
  EXPECT_FALSE(cmf.unpaired_note_event);
  ASSERT_FALSE(cmf.notes().empty());
  EXPECT_LE(cmf.notes().back().off, cmf.end_tick);
  // This is the only song, so the total must be the length after the cut and not the 40:00 of the
  // input.
  EXPECT_NE(made.out.find("The songs play for " + convert::show::Progress::clock_text(2.0 * bar) + " in all."),
            std::string::npos)
      << made.out;
}

// With the error code, a folder that cannot be opened gives an empty list and no exception. The
// sort is needed because directory order is unspecified, and callers compare whole lists.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Creates the folder as well, so it must come before other files are put there by hand. The
// pictures differ only in name, p0.png onwards.
void write_pictures(const fs::path& in, int count) {
  fs::create_directories(in);
  for (int n = 0; n < count; ++n)
    convert_testing::write_picture(in / ("p" + std::to_string(n) + ".png"), convert_testing::photo_like(320, 240),
                                   Format::png);
}

// Two makers into one show folder at once: one makes the show, the other
// says who holds it and ends with status 1, and every file of the folder
// is the show's.
TEST(MakeAndPlay, TwoMakersAtOnceMakeOneShowAndLeaveNothingOrphaned) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  write_pictures(in, 12);
  const std::vector<std::uint8_t> song = convert_testing::one_note_cmf("S");
  folder.write("in/s.cmf", song);
  // The test needs the two runs to overlap. Twelve pictures made one at a time give the second
  // maker time to start while the first is still at work.
  const std::string one = std::string(TAMBRIX_MAKE_BINARY) + " --jobs 1 " + in.string() + " " + show.string();
  const fs::path out = folder.path() / "out";
  // Each maker runs in a background subshell that writes its own output file and its exit status
  // to a second one. The status has to go through a file, because a bare wait returns 0 whatever
  // the makers returned.
  const std::string command = "(" + one + " >" + out.string() + "1 2>&1; echo $? >" + out.string() + "1s) & (" + one +
                              " >" + out.string() + "2 2>&1; echo $? >" + out.string() + "2s) & wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string status[] = {testing_support::read_file(out.string() + "1s"),
                                testing_support::read_file(out.string() + "2s")};
  const std::string said[] = {testing_support::read_file(out.string() + "1"),
                              testing_support::read_file(out.string() + "2")};
  // Either maker may get there first, so the winner is found by its status. Two successes or two
  // failures are both caught by the pair of checks that follow.
  const int winner = status[0] == "0\n" ? 0 : 1;
  EXPECT_EQ(status[winner], "0\n") << said[winner];
  EXPECT_EQ(status[1 - winner], "1\n") << said[1 - winner];
  EXPECT_NE(said[1 - winner].find("No show made: another tambrix-make is making " + show.string() + " (process "),
            std::string::npos)
      << said[1 - winner];

  const std::string lists = testing_support::read_file(show / "GIF.TXT") + testing_support::read_file(show / "DIR.TXT");
  const std::string manifest = testing_support::read_file(show / "MANIFEST.TXT");
  for (const std::string& name : names_in(show)) {
    if (name == "GIF.TXT" || name == "DIR.TXT" || name == "MANIFEST.TXT") continue;
    // The tabs on both sides make the whole field match, so a name that is only the tail of a
    // longer one is not found by accident.
    EXPECT_NE(manifest.find("\t" + name + "\t"), std::string::npos) << name << " is in no manifest";
    if (name == "PLAY.IMG") continue;
    const std::string base = name.substr(0, name.find('.'));
    // A list row starts with the base name padded to nine columns: "P0" is followed by seven
    // spaces. The line break in front ties the match to the start of a row. The padding is only
    // defined for a base name of at most nine characters.
    EXPECT_NE(lists.find("\r\n" + base + std::string(9 - base.size(), ' ')), std::string::npos)
        << name << " is in no list";
  }
  EXPECT_EQ(names_in(show).size(), 12u + 1 + 4) << "12 pictures, the song, the title, two lists and the manifest";
}

// A disk that fills (a limit on the size of the files it may write) stops
// the run with one line naming the file and the cause, status 4, and the
// show folder as it was: no new file, the old lists and manifest intact.
TEST(MakeAndPlay, AFullDiskStopsTheRunAndLeavesTheShowFolderAsItWas) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  write_pictures(in, 2);
  folder.write("in/s.cmf", convert_testing::one_note_cmf("S"));
  const std::string args = in.string() + " " + show.string();
  // A complete run without the limit sets the state that the failed run must leave behind.
  ASSERT_EQ(run_make(args).status, 0);
  const std::vector<std::string> before = names_in(show);
  std::map<std::string, std::string> bytes_before;
  for (const std::string& name : before) bytes_before[name] = testing_support::read_file(show / name);

  convert_testing::write_picture(in / "new.png", convert_testing::photo_like(640, 480), Format::png);
  // 64 blocks of 512 bytes: the lines fit, a picture does not.
  const MakeRun full = run_make_limited(args, 64);
  EXPECT_EQ(full.status, 4) << full.out;
  // "File too large" is the system's text for a write past the size limit, so the message must
  // carry the cause the system gave and not a fixed phrase.
  EXPECT_NE(full.out.find("No show made: cannot write " + (show / "NEW.GIF").string() +
                          ": File too large; the show folder is left as it was before this run"),
            std::string::npos)
      << full.out;
  // The names show that no new or temporary file stayed; the bytes, compared next, show that the
  // lists and the manifest were not half rewritten.
  EXPECT_EQ(names_in(show), before);
  for (const std::string& name : before) EXPECT_EQ(testing_support::read_file(show / name), bytes_before[name]) << name;

  // Into a new folder: none is left.
  const fs::path fresh = folder.path() / "fresh";
  // Here the run itself created the show folder, so leaving things as they were means removing the
  // folder too.
  EXPECT_EQ(run_make_limited(in.string() + " " + fresh.string(), 64).status, 4);
  EXPECT_FALSE(fs::exists(fresh));
}

// A file made again under its old name before the disk filled stays, new,
// and the manifest put back says so: the next run makes it as its own, and
// does not take it for one changed by hand.
TEST(MakeAndPlay, AFileMadeAgainBeforeTheDiskFilledIsStillTheMakers) {
  TempFolder folder;
  const fs::path in = folder.path() / "in", show = folder.path() / "show";
  fs::create_directories(in);
  const auto flat = [&](Rgb colour) {
    convert_testing::write_picture(in / "a.png", convert_testing::flat(64, 48, colour), Format::png);
  };
  flat({200, 10, 10});
  folder.write("in/s.cmf", convert_testing::one_note_cmf("S"));
  const std::string args = "--jobs 1 " + in.string() + " " + show.string();
  ASSERT_EQ(run_make(args).status, 0);
  // The pause gives the rewritten a.png a later file time than the first one had; two flat
  // pictures of the same dimensions may well have the same size.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  flat({10, 200, 10});  // made again first, small enough to be written
  // With one job the pictures are made in order, so A.GIF is already written when the larger Z.GIF
  // runs into the limit.
  convert_testing::write_picture(in / "z.png", convert_testing::photo_like(640, 480), Format::png);
  EXPECT_EQ(run_make_limited(args, 64).status, 4);
  const MakeRun next = run_make(args);
  EXPECT_EQ(next.status, 0) << next.out;
  // "changed after" is the wording for a made file that was edited by hand. It would appear here
  // if the manifest still described the old A.GIF.
  EXPECT_EQ(next.out.find("changed after"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("made Z.GIF"), std::string::npos) << next.out;
}

// File names can hold escape sequences that a terminal would obey, such as a colour change or a
// new window title. Both a name that is used and a name that is skipped are tried, since they are
// printed in different messages.
TEST(MakeAndPlay, NamesReachTheTerminalWithTheirControlCharactersWrittenOut) {
  TempFolder folder;
  const fs::path in = folder.path() / "in";
  fs::create_directories(in);
  convert_testing::write_picture(in / "\033[31mred\nline.png", convert_testing::photo_like(64, 48), Format::png);
  folder.write("in/\033]0;title\a.txt", "not a picture");
  folder.write("in/s.cmf", convert_testing::one_note_cmf("S"));
  const MakeRun r = run_make("'" + in.string() + "' '" + (folder.path() / "show").string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find('\033'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\a'), std::string::npos) << r.out;
  // Escape and bell are expected as three octal digits, \033 and \007, and the line break as \n,
  // so each name stays on one line.
  EXPECT_NE(r.out.find("\\033[31mred\\nline.png"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\033]0;title\\007.txt: not a picture or a song"), std::string::npos) << r.out;
}

// Covers the exit statuses apart from a failed write: 2 for a command line that makes no sense, 1
// when no playable show results, 0 for help.
TEST(MakeAndPlay, TheCommandSaysWhatIsWrong) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  TempFolder folder;
  folder.write("in/notes.txt", "text");
  const std::string in = (folder.path() / "in").string(), show = (folder.path() / "show").string();
  // The sources a and b do not have to exist: the options are judged before the folders are looked
  // at.
  const Case cases[] = {
      {"", 2, "name at least one SOURCE"},
      {"--bogus a b", 2, "unknown option --bogus"},
      {"--jobs 0 a b", 2, "--jobs: bad value \"0\"; give a whole number from 1 to 1024"},
      {"--shuffle 1 --order x a b", 2, "cannot go together"},
      {"--help", 0, "usage: tambrix-make"},
  };
  for (const Case& c : cases) {
    const MakeRun r = run_make(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  const MakeRun nothing = run_make(in + " " + show);
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.out.find("No show made: no pictures or songs"), std::string::npos) << nothing.out;
  // The MIDI signature makes this a song that fails, not a file of an unknown kind, so the final
  // message changes from "no pictures or songs" to "none of the pictures and songs could be made".
  folder.write("in/broken.mid", "MThd broken");
  const MakeRun all_broken = run_make(in + " " + show);
  EXPECT_EQ(all_broken.status, 1);
  EXPECT_NE(all_broken.out.find("broken.mid: truncated: "), std::string::npos) << all_broken.out;
  EXPECT_NE(all_broken.out.find("No show made: none of the pictures and songs could be made"), std::string::npos)
      << all_broken.out;
  // Photos without songs: the pictures are made, and the show needs songs.
  fs::remove(folder.path() / "in" / "broken.mid");
  convert_testing::write_picture(folder.path() / "in" / "photo.png", convert_testing::photo_like(160, 120),
                                 Format::png);
  const MakeRun no_songs = run_make(in + " " + show);
  EXPECT_EQ(no_songs.status, 1);
  EXPECT_NE(no_songs.out.find("The show needs songs: none of the inputs is a MIDI or CMF song."), std::string::npos)
      << no_songs.out;
  EXPECT_EQ(no_songs.out.find("Play it"), std::string::npos) << no_songs.out;
  // Status 1 does not mean an empty show folder: the pictures made stay there, although there is
  // no show to play yet.
  EXPECT_TRUE(fs::exists(folder.path() / "show" / "PHOTO.GIF"));
}

}  // namespace
