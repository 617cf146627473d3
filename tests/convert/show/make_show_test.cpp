/*
 * Calls make_show inside the test process on small generated inputs, and checks the report, the
 * printed lines and the files left behind. Maker holds one temporary folder: picture and song
 * write inputs, make runs over them and keeps the printed text of the latest run, and list reads a
 * show file back. Many tests run make, change inputs, made files or the manifest, and run it again
 * on the same folder, because what a rerun keeps, makes again or removes depends on the manifest
 * the earlier run left.
 */
#include "convert/show/make_show.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "convert/picture/picture_fixtures.h"
#include "convert/show/show_songs.h"
#include "files/safe_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using convert::show::MakeOptions;
using convert::show::MakeReport;
using convert_testing::Format;
using testing_support::TempFolder;

struct Maker {
  // Must stay the first member: the two paths below are initialised from it, and members are
  // initialised in the order they are declared.
  TempFolder folder;
  fs::path in = folder.path() / "in";
  fs::path show = folder.path() / "show";
  std::string out;

  Maker() { fs::create_directories(in); }
  // The ending of the name picks the format: .jpg gives a JPEG, any other name a PNG. Calling it
  // again with the same name and another shade changes the input for a rerun test.
  void picture(const std::string& name, int shade = 120) {
    convert_testing::write_picture(
        in / name,
        convert_testing::drawn(
            64, 48,
            [shade](int x, int) {
              // Only red depends on the shade. Green rises by 4 for each column and reaches 63 x 4
              // = 252 at the right edge, which still fits a byte.
              return convert::picture::Rgb{static_cast<std::uint8_t>(shade), static_cast<std::uint8_t>(x * 4), 90};
            }),
        name.ends_with(".jpg") ? Format::jpeg : Format::png);
  }
  void song(const std::string& name, const std::string& title) {
    const std::vector<std::uint8_t> bytes = convert_testing::one_note_cmf(title);
    folder.write("in/" + name, bytes);
  }
  // Sources and show are overwritten, so a test sets only the other options. One that needs
  // different folders has to call make_show itself.
  MakeReport make(MakeOptions options = {}) {
    options.sources = {in};
    options.show = show;
    std::ostringstream lines;
    MakeReport report = convert::show::make_show(options, lines, false);
    out = lines.str();
    return report;
  }
  // Reads any file of the show folder as raw bytes, so tests use it for made pictures and the
  // manifest as well as for the lists.
  std::string list(const char* name) const { return testing_support::read_file(show / name); }
};

TEST(MakeShow, MakesPicturesSongsTitleAndListsInOrder) {
  Maker m;
  m.picture("b.png");
  m.picture("a.jpg");
  m.song("second.cmf", "Second");
  m.song("first.cmf", "First");
  const MakeReport r = m.make();
  ASSERT_TRUE(r.made) << r.failure;
  EXPECT_EQ(r.pictures.made, 2);
  EXPECT_EQ(r.songs.made, 2);
  EXPECT_TRUE(r.title_made);
  // The inputs were written b before a and second before first, so the title and the rows below
  // show that the order comes from the names and not from when the files were created.
  EXPECT_EQ(r.title_source.filename(), "a.jpg");
  EXPECT_NEAR(r.seconds, 2.0, 1e-4);  // by the timer the show runs
  for (const char* f : {"A.GIF", "B.GIF", "FIRST.CMF", "SECOND.CMF", "PLAY.IMG", "GIF.TXT", "DIR.TXT", "MANIFEST.TXT"})
    EXPECT_TRUE(fs::is_regular_file(m.show / f)) << f;
  const std::string pictures = m.list("GIF.TXT"), songs = m.list("DIR.TXT");
  EXPECT_LT(pictures.find("\r\nA        GIF "), pictures.find("\r\nB        GIF "));
  EXPECT_LT(songs.find("\r\nFIRST    CMF "), songs.find("\r\nSECOND   CMF "));
  const std::vector<std::uint8_t> first = convert_testing::one_note_cmf("First");
  // A CMF input with nothing to change goes into the show byte for byte.
  EXPECT_EQ(testing_support::read_file(m.show / "FIRST.CMF"), std::string(first.begin(), first.end()));
  EXPECT_NE(m.out.find("made A.GIF from"), std::string::npos) << m.out;
}

TEST(MakeShow, ARerunMakesOnlyWhatChanged) {
  Maker m;
  m.picture("a.png");
  m.picture("b.png");
  m.song("s.cmf", "S");
  ASSERT_TRUE(m.make().made);
  // Taken before the rerun, because equal contents alone would not show that the file was left
  // unwritten.
  const auto a_time = fs::last_write_time(m.show / "A.GIF");

  MakeReport again = m.make();
  EXPECT_EQ(again.pictures.kept, 2);
  EXPECT_EQ(again.pictures.made, 0);
  EXPECT_EQ(again.songs.kept, 1);
  EXPECT_EQ(fs::last_write_time(m.show / "A.GIF"), a_time);
  EXPECT_NE(m.out.find("kept A.GIF"), std::string::npos) << m.out;

  // One picture changed, one gone, one new; the song unchanged.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  m.picture("b.png", 200);
  fs::remove(m.in / "a.png");
  m.picture("c.png");
  again = m.make();
  // The made count includes the files made again: b.png was changed and c.png is new, so 2 made of
  // which 1 remade, and the summary works out 1 new.
  EXPECT_EQ(again.pictures.made, 2);
  EXPECT_EQ(again.pictures.remade, 1);
  EXPECT_EQ(again.pictures.kept, 0);
  EXPECT_NE(convert::show::summary_text(again, "tambrix SHOW").find("Made 2 pictures (1 new, 1 made again)"),
            std::string::npos)
      << convert::show::summary_text(again, "tambrix SHOW");
  EXPECT_EQ(again.songs.kept, 1);
  EXPECT_FALSE(fs::exists(m.show / "A.GIF"));
  EXPECT_TRUE(fs::exists(m.show / "B.GIF"));
  EXPECT_TRUE(fs::exists(m.show / "C.GIF"));
  EXPECT_EQ(m.list("GIF.TXT").find("A        GIF"), std::string::npos);

  // Another fit makes every picture again.
  MakeOptions fill;
  // No input changes here. The fit is part of what a made picture depends on, so both B.GIF and
  // C.GIF are out of date.
  fill.fit = convert::picture::Fit::fill;
  EXPECT_EQ(m.make(fill).pictures.made, 2);
}

TEST(MakeShow, ReportsBrokenFilesAndLeavesNothingOfThem) {
  Maker m;
  m.picture("good.png");
  m.folder.write("in/broken.jpg", std::string(500, 'x'));
  // The length is given because the bytes hold a zero: without it the string would end after
  // "CTMF" and the two bytes that mark the old format would be lost.
  m.folder.write("in/broken.cmf", std::string("CTMF\x00\x01", 6));
  m.folder.write("in/notes.txt", "a text");
  m.song("good.cmf", "Good");
  const MakeReport r = m.make();
  ASSERT_TRUE(r.made);
  EXPECT_EQ(r.pictures.total(), 1);
  EXPECT_EQ(r.songs.total(), 1);
  std::set<std::string> skipped;
  // Name and reason are joined in a set so that the checks do not depend on the order in which
  // files were skipped.
  for (const auto& s : r.skipped) skipped.insert(s.path.filename().string() + ": " + s.reason);
  EXPECT_EQ(skipped.size(), 3u);
  EXPECT_TRUE(skipped.count("notes.txt: not a picture or a song"));
  const std::string summary = convert::show::summary_text(r, "tambrix SHOW");
  EXPECT_NE(summary.find("broken.jpg: "), std::string::npos) << summary;
  EXPECT_NE(summary.find("broken.cmf: an old-format CMF file"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Play it: tambrix SHOW"), std::string::npos) << summary;
  for (const fs::directory_entry& e : fs::directory_iterator(m.show)) {
    // A run that skips inputs must also clear away the temporary files it wrote on the way.
    EXPECT_FALSE(files::is_temporary_name(e.path().filename().string())) << e.path();
    EXPECT_NE(e.path().filename(), "BROKEN.GIF");
    EXPECT_NE(e.path().filename(), "BROKEN.CMF");
  }
}

TEST(MakeShow, NeverWritesIntoSomeoneElsesFolder) {
  Maker m;
  m.picture("a.png");
  fs::create_directories(m.show);
  // A list with no manifest beside it marks a folder the maker did not fill, so the run must
  // refuse before writing anything.
  m.folder.write("show/GIF.TXT", "my own list");
  const MakeReport r = m.make();
  EXPECT_FALSE(r.made);
  EXPECT_NE(r.failure.find("did not make"), std::string::npos) << r.failure;
  EXPECT_EQ(m.list("GIF.TXT"), "my own list");

  // The second refusal is a show folder that is also the source. It goes to make_show directly, as
  // Maker::make would put its own two paths back.
  MakeOptions into_source;
  into_source.sources = {m.in};
  into_source.show = m.in;
  std::ostringstream lines;
  EXPECT_FALSE(convert::show::make_show(into_source, lines, false).made);
}

TEST(MakeShow, KeepsTheNamesOfFilesItDidNotMake) {
  Maker m;
  m.picture("a.png");
  ASSERT_TRUE(m.make().made);
  // This file appears between the runs and is not in the manifest, so its name counts as taken and
  // b.png has to become B2.GIF.
  m.folder.write("show/B.GIF", "the user's own");
  m.picture("b.png");
  ASSERT_TRUE(m.make().made);
  EXPECT_EQ(m.list("B.GIF"), "the user's own");
  EXPECT_TRUE(fs::exists(m.show / "B2.GIF"));
}

TEST(MakeShow, SongsWithoutPicturesGetABackdrop) {
  Maker m;
  m.song("s.cmf", "S");
  const MakeReport r = m.make();
  ASSERT_TRUE(r.made);
  // The backdrop stands in for the missing pictures so that the song has something to be shown on.
  // It is not used for a title, which needs a picture from the inputs.
  EXPECT_TRUE(r.backdrop);
  EXPECT_FALSE(r.title_made);
  EXPECT_NE(m.list("GIF.TXT").find("BACKDROP GIF"), std::string::npos);
}

TEST(MakeShow, SaysWhatThePairingLeavesOut) {
  Maker m;
  m.picture("a.png");
  m.picture("b.png");
  m.picture("c.png");
  m.song("s.cmf", "S");
  const MakeReport r = m.make();
  // Three pictures and one song leave 3 - 1 = 2 pictures unshown. Exactly one note is expected, so
  // a second remark about the same pairing would fail here.
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("2 of the pictures are not shown"), std::string::npos) << r.notes[0];

  Maker few;
  few.picture("a.png");
  few.song("s.cmf", "S");
  few.song("t.cmf", "T");
  const MakeReport f = few.make();
  ASSERT_EQ(f.notes.size(), 1u);
  // The opposite case: with more songs than pictures, the pictures start again from the first.
  EXPECT_NE(f.notes[0].find("from the first"), std::string::npos);
}

TEST(MakeShow, NothingToMakeIsAFailure) {
  Maker m;
  m.folder.write("in/notes.txt", "a text");
  const MakeReport r = m.make();
  EXPECT_FALSE(r.made);
  // The show folder must not even be created when there is nothing to put in it.
  EXPECT_FALSE(fs::exists(m.show));
  EXPECT_NE(convert::show::summary_text(r, "").find("No show made: no pictures or songs"), std::string::npos);
}

}  // namespace

namespace {

TEST(MakeShow, TheTitleComesFromTheFirstGoodPictureOrTheOneNamed) {
  Maker m;
  // It comes first by name but cannot be read as a picture, so the title has to move on to b.png.
  m.folder.write("in/a.jpg", std::string(100, 'x'));
  m.picture("b.png");
  m.picture("c.png");
  MakeReport r = m.make();
  EXPECT_EQ(r.title_source.filename(), "b.png");
  MakeOptions named;
  named.title_picture = m.in / "c.png";
  r = m.make(named);
  EXPECT_EQ(r.title_source.filename(), "c.png");
  // The text is from the second run only. The inputs are the same as before, so this line shows
  // that naming another title picture is enough to make PLAY.IMG again.
  EXPECT_NE(m.out.find("made PLAY.IMG from"), std::string::npos) << m.out;
}

}  // namespace

namespace {

// A made file goes, with a line, only while it is what the maker wrote: one
// edited by hand stays, and a manifest edited to name the user's own file
// can neither remove it nor have it written over.
TEST(MakeShow, AMadeFileIsRemovedOnlyWhileItIsStillWhatWasMade) {
  Maker m;
  m.picture("a.png");
  m.picture("b.png");
  m.picture("c.png");
  m.picture("d.png");
  m.song("s.cmf", "S");
  ASSERT_TRUE(m.make().made);
  // Adding to the end changes both the size and the bytes, so the file no longer matches what the
  // manifest recorded for it.
  m.folder.write("show/B.GIF", m.list("B.GIF") + "edited by hand");
  m.folder.write("show/MINE.GIF", "the user's own picture");
  m.folder.write("show/NOTES.TXT", "the user's notes");
  std::string manifest = m.list("MANIFEST.TXT");
  // Swaps a file name wherever it fills a whole field; the length replaced is the name plus its
  // two tabs. The loop ends because the new name does not contain the old one as a field.
  const auto rename_in_manifest = [&manifest](const std::string& from, const std::string& to) {
    for (std::size_t at; (at = manifest.find("\t" + from + "\t")) != std::string::npos;)
      manifest.replace(at, from.size() + 2, "\t" + to + "\t");
  };
  rename_in_manifest("C.GIF", "MINE.GIF");   // its input goes below
  rename_in_manifest("D.GIF", "NOTES.TXT");  // its input stays
  m.folder.write("show/MANIFEST.TXT", manifest);
  for (const char* gone : {"a.png", "b.png", "c.png"}) fs::remove(m.in / gone);

  const MakeReport r = m.make();
  ASSERT_TRUE(r.made) << r.failure;
  // Four pictures, four outcomes: A.GIF is untouched and its input is gone, so it alone is
  // removed. B.GIF was edited, C.GIF is no longer named, and the entry of D.GIF now points at the
  // user's notes, which must be neither removed nor overwritten.
  EXPECT_EQ(r.removed, std::vector<std::string>{"A.GIF"});
  EXPECT_FALSE(fs::exists(m.show / "A.GIF"));
  EXPECT_NE(m.out.find("removed A.GIF (made from " + (m.in / "a.png").string() + "): no longer made"),
            std::string::npos)
      << m.out;
  EXPECT_TRUE(fs::exists(m.show / "B.GIF"));
  EXPECT_EQ(m.list("MINE.GIF"), "the user's own picture");
  EXPECT_EQ(m.list("NOTES.TXT"), "the user's notes");
  EXPECT_TRUE(fs::exists(m.show / "C.GIF")) << "no longer named by the manifest: not the maker's to remove";
  const std::string summary = convert::show::summary_text(r, "tambrix SHOW");
  EXPECT_NE(summary.find("Removed 1 file that the inputs no longer make: A.GIF.\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Note: kept B.GIF (made from " + (m.in / "b.png").string() +
                         "): it was changed after tambrix-make made it"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Note: kept MINE.GIF"), std::string::npos) << summary;
  // Being kept does not make a file part of the show: the user's picture must not turn up in the
  // list.
  EXPECT_EQ(m.list("GIF.TXT").find("MINE"), std::string::npos);
}

// A made file changed by hand is the user's: a rerun keeps it as it stands,
// even when its input changed, and says so; removed, it is made anew.
TEST(MakeShow, AMadeFileChangedByHandIsNeverMadeOver) {
  Maker m;
  m.picture("a.png");
  m.song("s.cmf", "S");
  ASSERT_TRUE(m.make().made);
  const std::string edited = m.list("A.GIF") + "edited by hand";
  m.folder.write("show/A.GIF", edited);
  m.folder.write("show/PLAY.IMG", "my own title picture");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  m.picture("a.png", 200);  // the input changes too

  MakeReport r = m.make();
  ASSERT_TRUE(r.made) << r.failure;
  EXPECT_EQ(m.list("A.GIF"), edited);
  EXPECT_EQ(m.list("PLAY.IMG"), "my own title picture");
  // A hand-edited file counts as kept, although its input changed and a normal rerun would have
  // made it again.
  EXPECT_EQ(r.pictures.kept, 1);
  const std::string summary = convert::show::summary_text(r, "tambrix SHOW");
  EXPECT_NE(summary.find("Note: kept A.GIF from " + (m.in / "a.png").string() +
                         ": it was changed after tambrix-make made it, so it is not made again"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Note: kept PLAY.IMG from"), std::string::npos) << summary;
  EXPECT_NE(m.list("GIF.TXT").find("A        GIF"), std::string::npos) << "still the show's picture";

  // Deleting the edited file is how the user gives the name back: the next run finds nothing to
  // protect and makes the picture from its current input.
  fs::remove(m.show / "A.GIF");
  r = m.make();
  EXPECT_EQ(r.pictures.made, 1);
  EXPECT_NE(m.list("A.GIF"), edited);
}

TEST(MakeShow, AManifestCannotSendItsFilesOutsideTheShow) {
  Maker m;
  m.picture("a.png");
  ASSERT_TRUE(m.make().made);
  // A manifest edited by hand (or by a stranger) to name files elsewhere.
  std::string manifest = m.list("MANIFEST.TXT");
  // The field is 7 characters long, five for the name and two tabs. Seen from the show folder, the
  // new name leads to the file written next to it below.
  for (std::size_t at; (at = manifest.find("\tA.GIF\t")) != std::string::npos;)
    manifest.replace(at, 7, "\t../OUT.GIF\t");
  m.folder.write("show/MANIFEST.TXT", manifest);
  m.folder.write("OUT.GIF", "outside");
  ASSERT_TRUE(m.make().made);
  EXPECT_EQ(testing_support::read_file(m.folder.path() / "OUT.GIF"), "outside");
  // The altered entry must not stop the picture from being made under its proper name inside the
  // show folder.
  EXPECT_TRUE(fs::exists(m.show / "A.GIF"));
}

}  // namespace

namespace {

TEST(MakeShow, ARunCutShortIsTakenUpByTheNext) {
  Maker m;
  m.picture("a.png");
  m.song("s.cmf", "S");
  ASSERT_TRUE(m.make().made);
  // As a run stopped after its first picture leaves the folder: its claim on
  // the names (entries with no size and time), one made file, no lists, no
  // song yet, a temporary file.
  std::istringstream lines(m.list("MANIFEST.TXT"));
  std::string claim, line;
  // The first line of the manifest is its heading and is copied unchanged; the loop then rewrites
  // each entry after it.
  for (std::getline(lines, line), claim = line + "\n"; std::getline(lines, line);) {
    std::vector<std::string> f;
    // Splits the line at its tabs. The last field has no tab after it: substr then takes the rest
    // of the line, and the loop stops only after that field is stored.
    for (std::size_t start = 0, tab;; start = tab + 1) {
      tab = line.find('\t', start);
      f.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
    }
    // Zeroing these fields turns a finished entry into a bare claim. The name and the source stay,
    // which is what lets the next run recognise A.GIF as its own.
    f[3] = f[4] = f[6] = "0";
    for (std::size_t i = 0; i < f.size(); ++i) claim += (i ? "\t" : "") + f[i];
    claim += "\n";
  }
  m.folder.write("show/MANIFEST.TXT", claim);
  for (const char* gone : {"GIF.TXT", "DIR.TXT", "S.CMF"}) fs::remove(m.show / gone);
  // Named the way the maker names its unfinished files, so the next run must recognise it as a
  // leftover and clear it away.
  m.folder.write("show/S.CMF.part-123-0", "half");
  const MakeReport r = m.make();
  ASSERT_TRUE(r.made) << r.failure;
  // A.GIF exists but its claim does not say what was written, so the picture is made again and not
  // counted as kept.
  EXPECT_EQ(r.pictures.made, 1);
  EXPECT_EQ(r.songs.made, 1);
  for (const char* name : {"A.GIF", "S.CMF", "GIF.TXT", "DIR.TXT", "PLAY.IMG"})
    EXPECT_TRUE(fs::exists(m.show / name)) << name;
  // A second name here would mean that the maker took its own unfinished A.GIF for a file of the
  // user's.
  EXPECT_FALSE(fs::exists(m.show / "A2.GIF"));
  EXPECT_FALSE(fs::exists(m.show / "S.CMF.part-123-0"));
}

}  // namespace
