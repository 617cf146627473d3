#include <gtest/gtest.h>

#include <sstream>

#include "convert/show/dos_names.h"
#include "convert/show/input_files.h"
#include "convert/show/progress.h"
#include "convert/show/song_maker.h"
#include "format/cmf/cmf_writer.h"
#include "program/music/song_capacity.h"
#include "support/temp_folder.h"

namespace {

using convert::show::InputFile;
using convert::show::InputKind;
using testing_support::TempFolder;

TEST(DosNames, ReadableUniqueNamesTheShowCanTake) {
  struct Case {
    const char* source;
    const char* name;
  };
  // In order: each name is given after those above it.
  const Case cases[] = {
      {"IMG_0001.jpg", "IMG0001"},
      {"Sunset at the beach.png", "SUNSETAT"},
      {"sunset at the bay.png", "SUNSETA2"},
      {"a.jpg", "A"},
      {"A.png", "A2"},
      {"MOUNTAIN.gif", "MOUNTAIN"},
      {"mountain.webp", "MOUNTAI2"},
      {"CMFSONG.mid", "SONG"},
      {"mycmf.mid", "MY"},
      {"con.jpg", "CON2"},
      {"nul.png", "NUL2"},
      {"\xe6\x97\xa5\xe6\x9c\xac.jpg", "PICTURE"},
      {"\xe6\x97\xa5.jpg", "PICTURE2"},
      {"Ünïcödé.png", "NCD"},
  };
  convert::show::DosNamer namer;
  for (const Case& c : cases) EXPECT_EQ(namer.name_for(c.source, "PICTURE"), c.name) << c.source;
}

TEST(DosNames, NeverGivesANameTakenAlready) {
  convert::show::DosNamer namer;
  namer.reserve("PHOTO");
  namer.reserve("PHOTO2");
  EXPECT_EQ(namer.name_for("photo.jpg", "PICTURE"), "PHOTO3");
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(convert::show::usable_base_name(namer.name_for("photo.jpg", "PICTURE")));
}

cmf::Song song(const std::string& title, const std::string& composer) {
  cmf::Song s;
  s.title = title;
  s.composer = composer;
  s.ticks_per_second = 96;
  s.instruments.resize(1);
  s.music = cmf::MusicBuilder().note_on(0, 0, 60, 100).note_off(192, 0, 60).note_on(96, 0, 62, 100).end(96).bytes();
  return s;
}

TEST(CmfSongs, TakenAsTheShowTakesThem) {
  const convert::show::MadeSong made = convert::show::checked_cmf(cmf::encode(song("My_Tune", "Some One")));
  EXPECT_EQ(made.title, "My Tune");  // the show draws "_" as a blank
  EXPECT_EQ(made.composer, "Some One");
  EXPECT_NEAR(made.seconds, (192 + 96 + 96) / 96.0, 1e-4);  // the timer runs 96 a second to 0.001%
  EXPECT_EQ(made.cmf, cmf::encode(song("My_Tune", "Some One")));
  EXPECT_TRUE(convert::show::checked_cmf(cmf::encode(song("", ""))).title.empty());
}

TEST(CmfSongs, RefusedWhereTheShowWouldRefuseThemOrWouldReadPastTheirEnd) {
  std::vector<std::uint8_t> good = cmf::encode(song("T", "C"));
  std::vector<std::uint8_t> not_cmf = good;
  not_cmf[1] = 'X';
  std::vector<std::uint8_t> old = good;
  old[4] = 0x00;
  old[5] = 0x01;
  std::vector<std::uint8_t> longest = good, too_long = good;
  longest.resize(kSongCapacity, 0);
  too_long.resize(kSongCapacity + 1, 0);
  const auto with_music = [](std::vector<std::uint8_t> music) {
    cmf::Song s = song("T", "");
    s.music = std::move(music);
    return cmf::encode(s);
  };
  std::vector<std::uint8_t> instruments_outside = good;
  instruments_outside[36] = 0xFF;  // 255 records
  const std::string header_alone = "CTMF and nothing";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // empty: taken
  };
  const Case cases[] = {
      {"good", good, ""},
      {"65,532 bytes", longest, ""},
      {"empty", {}, "not a CMF"},
      {"CT and two other bytes", not_cmf, "not a CMF"},
      {"signature alone", {'C', 'T', 'M', 'F'}, "old-format"},
      {"version 1.0", old, "old-format"},
      {"65,533 bytes", too_long, "too long for the show"},
      {"header cut off", {header_alone.begin(), header_alone.end()}, "cut off inside its header"},
      {"instruments past the end", instruments_outside, "instrument block"},
      {"no end event", with_music(cmf::MusicBuilder().note_on(96, 1, 60, 100).note_off(96, 1, 60).bytes()),
       "no end event"},
      {"cut inside a delay", with_music(cmf::MusicBuilder().note_on(96, 1, 60, 100).raw({0x60, 62, 100, 0x83}).bytes()),
       "cut off inside a number"},
      {"data with no status", with_music(cmf::MusicBuilder().raw({0x00, 0x3C, 0x40}).end(0).bytes()),
       "no status before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)convert::show::checked_cmf(c.bytes);
      EXPECT_STREQ(c.reason, "");
    } catch (const convert::show::SongError& error) {
      EXPECT_NE(std::string(c.reason), "");
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(CmfSongs, LengthIsTheMusicToItsEndEventByTheClockTheShowRuns) {
  cmf::Song s = song("T", "");
  s.music = cmf::MusicBuilder().note_on(0, 0, 60, 100).note_off(960, 0, 60).end(0).note_on(960, 0, 60, 1).bytes();
  EXPECT_NEAR(convert::show::checked_cmf(cmf::encode(s)).seconds, 10.0, 1e-4);
  // A clock of 0: the timer's slowest, 1,193,180 / 65,536 ticks a second.
  s.ticks_per_second = 0;
  EXPECT_NEAR(convert::show::checked_cmf(cmf::encode(s)).seconds, 960 * 65536 / 1193180.0, 1e-9);
}

std::vector<std::string> names(const std::vector<InputFile>& files) {
  std::vector<std::string> out;
  for (const InputFile& f : files) out.push_back(f.path.filename().string());
  return out;
}

TEST(InputOrder, ByNameAsPeopleReadIt) {
  std::vector<InputFile> files;
  for (const char* n : {"img10.jpg", "IMG2.jpg", "img1.jpg", "b.png", "A.png", "img02.jpg"})
    files.push_back({std::filesystem::path("/x") / n, InputKind::picture});
  convert::show::order_by_name(files);
  EXPECT_EQ(names(files),
            (std::vector<std::string>{"A.png", "b.png", "img1.jpg", "IMG2.jpg", "img02.jpg", "img10.jpg"}));
}

TEST(InputOrder, AnOrderFileFirstThenTheRestByName) {
  TempFolder folder;
  std::vector<InputFile> files;
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    files.push_back({folder.path() / "in" / n, InputKind::picture});
  const std::vector<std::string> lines = {"# my order", "c.jpg", "", "in/a.jpg", "missing.jpg", "  d.jpg  "};
  const std::vector<std::size_t> used = convert::show::order_by_list(files, folder.path() / "order.txt", lines);
  EXPECT_EQ(names(files), (std::vector<std::string>{"c.jpg", "a.jpg", "d.jpg", "b.jpg"}));
  EXPECT_EQ(used, (std::vector<std::size_t>{1, 3, 5}));
}

TEST(InputOrder, AShuffleIsTheSameForTheSameSeed) {
  std::vector<InputFile> files;
  for (int i = 0; i < 20; ++i) files.push_back({"/x/p" + std::to_string(i) + ".jpg", InputKind::picture});
  std::vector<InputFile> again = files, other = files;
  convert::show::shuffle(files, 42);
  std::reverse(again.begin(), again.end());
  convert::show::shuffle(again, 42);
  convert::show::shuffle(other, 43);
  EXPECT_EQ(names(files), names(again));
  EXPECT_NE(names(files), names(other));
}

TEST(InputKinds, ByTheirBytesFirst) {
  TempFolder folder;
  const std::vector<std::uint8_t> cmf_bytes = cmf::encode(song("T", ""));
  struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;
  };
  const Case cases[] = {
      {"song.mid", "MThd\0\0\0\6", InputKind::midi_song},
      {"song.dat", "MThd\0\0\0\6", InputKind::midi_song},
      {"renamed.txt", std::string(cmf_bytes.begin(), cmf_bytes.end()), InputKind::cmf_song},
      {"broken.cmf", "junk", InputKind::cmf_song},
      {"broken.mid", "", InputKind::midi_song},
      {"broken.jpg", "junk", InputKind::picture},
      {"notes.txt", "hello", InputKind::other},
  };
  for (const Case& c : cases) EXPECT_EQ(convert::show::kind_of(folder.write(c.name, c.bytes)), c.kind) << c.name;
}

TEST(Progress, PlainLinesOffATerminalAndABarOnOne) {
  std::ostringstream plain;
  convert::show::Progress quiet(plain, false, 2);
  quiet.begun("a.jpg");
  quiet.done("made A.GIF");
  quiet.done("made B.GIF");
  quiet.finish();
  EXPECT_EQ(plain.str(), "made A.GIF\nmade B.GIF\n");

  std::ostringstream terminal;
  convert::show::Progress bar(terminal, true, 2);
  bar.begun("a.jpg");
  bar.begun("b.jpg");
  bar.done("made A.GIF", "a.jpg");
  bar.finish();
  const std::string shown = terminal.str();
  // The bar names the file longest in work, and how many more are.
  EXPECT_NE(shown.find("] 0/2  a.jpg\r"), std::string::npos) << shown;
  EXPECT_NE(shown.find("] 0/2  a.jpg +1\r"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\x1b[Kmade A.GIF\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("] 1/2  b.jpg  "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
  EXPECT_EQ(convert::show::Progress::clock_text(3725), "1:02:05");
  EXPECT_EQ(convert::show::Progress::clock_text(65), "1:05");
}

}  // namespace
