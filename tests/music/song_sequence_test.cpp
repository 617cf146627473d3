#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "music/sequence_fixture.h"
#include "support/corpus.h"
#include "support/listing_line.h"

namespace {

using sequence_testing::SequenceFixture;
using sequence_testing::simple_song;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing_support::listing_line;

std::string dir_txt(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST(SongSequence, EmptyListEndsAtOnceWithoutLookingForTheDriver) {
  SequenceFixture f;
  f.folder().write("DIR.TXT", "");
  EXPECT_FALSE(f.run_sequence());
  EXPECT_TRUE(f.fm()->functions().empty());
  EXPECT_TRUE(f.machine().trace("print").empty());
}

TEST(SongSequence, MissingDriverEndsAtTheFirstLineWhateverItHolds) {
  for (const std::string first : {"just some words", "", "SONG     CMF     12345 01-02-93  10:20a"}) {
    SequenceFixture f(/*fm_driver=*/false);
    f.folder().write("DIR.TXT", dir_txt({first, listing_line("SONG")}));
    const auto end = f.run_sequence();
    ASSERT_TRUE(end) << first;
    EXPECT_EQ(end->status(), machine::ExitStatus::fatal);
    const auto prints = f.machine().trace("print");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0]["text"], "SBFMDRV is not installed.");
    EXPECT_THAT(f.talker().spoken(), ElementsAre("the SBFMDRV driver is not installed"));
    EXPECT_TRUE(f.machine().trace("mode").empty()) << "the video mode is not changed back";
    EXPECT_TRUE(f.machine().trace("open").size() == 1) << "no song file is opened";
  }
}

TEST(SongSequence, EveryLineLooksForTheDriverAndEndsWithTheRegistration) {
  SequenceFixture f;
  f.folder().write("DIR.TXT", dir_txt({" Volume in drive C is SONGS", "", "        0 file(s)          0 bytes"}));
  EXPECT_FALSE(f.run_sequence());
  // Per line: the discovery's function-1 call, then the re-registration's.
  EXPECT_THAT(f.fm()->functions(), ElementsAre(1, 1, 1, 1, 1, 1));
}

TEST(SongSequence, RefusalsAreSpokenOnly) {
  SequenceFixture f;
  f.folder().write("NOTASONG.CMF", "CT\x01\x02 this is not a song at all, but it is long enough");
  auto old = cmf::encode(simple_song("Old", "Someone"));
  old[4] = 0x00;
  old[5] = 0x01;  // version 1.0
  f.folder().write("OLDSONG.CMF", old);
  f.folder().write("DIR.TXT", dir_txt({listing_line("NOTASONG"), listing_line("OLDSONG")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("notasong can not be played because it is not a CMF music file",
                                               "oldsong can not be played, it's the old format CMF file"));
  EXPECT_TRUE(f.machine().trace("print").empty());
  EXPECT_TRUE(f.machine().trace("draw_text").empty());
  EXPECT_TRUE(f.machine().trace("gif").empty()) << "refused songs show no picture";
  EXPECT_THAT(f.fm()->functions(), Not(Contains(6)));
}

TEST(SongSequence, TheCorpusFileThatIsNotCmfIsRefused) {
  const std::string path = (testing_support::corpus_dir() / "NECRONOM.CMF").string();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus here";
  SequenceFixture f;
  f.folder().write("NECRONOM.CMF", testing_support::read_file(path));
  f.folder().write("DIR.TXT", dir_txt({listing_line("NECRONOM")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("necronom can not be played because it is not a CMF music file"));
}

TEST(SongSequence, MissingSongFilePrintsTheLoadersMessage) {
  SequenceFixture f;
  f.folder().write("DIR.TXT", dir_txt({listing_line("GONE"), " Directory of C:\\CMF"}));
  EXPECT_FALSE(f.run_sequence());
  const auto prints = f.machine().trace("print");
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0]["text"], std::string("Open GONE.CMF\0error.", 20));
  EXPECT_EQ(prints[1]["text"], std::string("Open .CMF\0error.", 16));
  const auto opens = f.machine().trace("open");
  ASSERT_GE(opens.size(), 3u);
  EXPECT_EQ(opens[2]["name"], ".CMF");
  EXPECT_TRUE(f.talker().spoken().empty());
}

TEST(SongSequence, AnnouncesTitleAndComposer) {
  SequenceFixture f;
  f.folder().write("ODE.CMF", cmf::encode(simple_song("Ode_to_JOY", "Beethoven")));
  f.folder().write("DIR.TXT", dir_txt({listing_line("ODE")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("Keh-torra ha Pex-oh-mea,,,, ode to joy", "apto;; toan;;; Beethoven"));
  EXPECT_THAT(f.fm()->functions(), Contains(6)) << "the song is played";
}

TEST(SongSequence, WithoutTitleTheBaseNameServes) {
  SequenceFixture f;
  f.folder().write("NOTITLE.CMF", cmf::encode(simple_song("", "")));
  f.folder().write("DIR.TXT", dir_txt({listing_line("NOTITLE")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("Keh-torra ha Pex-oh-mea,,,, notitle"));
}

TEST(SongSequence, AComposerAtAZeroByteIsSpokenAsABlank) {
  SequenceFixture f;
  auto bytes = cmf::encode(simple_song("Tune", ""));
  // Point the composer at the zero byte that ends the title.
  const std::uint16_t title = static_cast<std::uint16_t>(bytes[14] | (bytes[15] << 8));
  const std::uint16_t zero = static_cast<std::uint16_t>(title + 4);
  bytes[16] = static_cast<std::uint8_t>(zero & 0xFF);
  bytes[17] = static_cast<std::uint8_t>(zero >> 8);
  f.folder().write("TUNE.CMF", bytes);
  f.folder().write("DIR.TXT", dir_txt({listing_line("TUNE")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("Keh-torra ha Pex-oh-mea,,,, tune", "apto;; toan;;; "));
}

TEST(SongSequence, AnOddInstrumentBlockIsRealignedAfterOneMoment) {
  SequenceFixture f;
  auto song = simple_song("Odd", "");
  song.odd_instrument_offset = true;
  f.folder().write("ODD.CMF", cmf::encode(song));
  f.folder().write("DIR.TXT", dir_txt({listing_line("ODD")}));
  EXPECT_FALSE(f.run_sequence());
  EXPECT_THAT(f.talker().spoken(), ElementsAre("One moment", "Keh-torra ha Pex-oh-mea,,,, odd"));
}

}  // namespace
