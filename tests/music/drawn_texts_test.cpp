/*
 * Runs the show's song sequence on a folder with one picture and one song, and checks the texts
 * drawn over the picture, their colours, the spoken lines and the fades. Each case writes its
 * files, loads the picture list, runs the sequence and then reads the result from the machine's
 * trace and from the talker. The picture has a single colour, so a test picks the pixel the text
 * colours come from by picking that colour. A fresh fixture for each case keeps the trace of one
 * from mixing with the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "format/gif87a/gif87a.h"
#include "music/sequence_fixture.h"
#include "program/show/picture_list.h"
#include "program/show/show_state.h"
#include "support/listing_line.h"

namespace {

using sequence_testing::SequenceFixture;
using sequence_testing::simple_song;
using testing_support::listing_line;

// A picture of one colour everywhere: the pixel at (50, 100) has that colour.
std::vector<std::uint8_t> picture_of_colour(std::uint8_t colour) {
  // The size is small but must still contain the pixel at (50, 100), which 64 by 128 does.
  gif87a::Picture p;
  p.width = 64;
  p.height = 128;
  p.colour_bits = 8;
  p.palette.assign(768, 0);
  // Three bytes make one palette entry, so entry n is the grey (n, n, n): bytes 0 to 2 are 0,
  // bytes 765 to 767 are 255.
  for (std::size_t i = 0; i < 768; ++i) p.palette[i] = static_cast<std::uint8_t>(i / 3);
  p.pixels.assign(64 * 128, colour);
  return gif87a::encode(p);
}

struct Drawn {
  std::string text;
  int x, y, fg, bg;
};

std::vector<Drawn> drawn_texts(SequenceFixture& f) {
  std::vector<Drawn> out;
  // Trace fields are text; std::stoi throws if a coordinate or colour is missing or is not a
  // number, which fails the test.
  for (const auto& e : f.machine().trace("draw_text"))
    out.push_back({e["text"], std::stoi(e["x"]), std::stoi(e["y"]), std::stoi(e["fg"]), std::stoi(e["bg"])});
  return out;
}

// A show of one picture and one song, its picture list read and the title
// screen behind it.
void one_song_show(SequenceFixture& f, const std::vector<std::uint8_t>& song, std::uint8_t colour) {
  f.folder().write("ONE.GIF", picture_of_colour(colour));
  f.folder().write("GIF.TXT", listing_line("ONE", "GIF") + "\r\n");
  f.folder().write("SONG.CMF", song);
  f.folder().write("DIR.TXT", listing_line("SONG") + "\r\n");
  // An ASSERT in a helper leaves the helper only, so the calling test goes on after a failure
  // here. The run must give no machine end, which means the program returned normally.
  ASSERT_FALSE(f.machine().run([] {
    load_picture_list();
    show_state().title_shown = 1;
  }));
}

TEST(DrawnSongTexts, TakeTheirColoursFromThePixelAt50And100) {
  struct Case {
    std::uint8_t pixel;
    int box;
  };
  // The text takes the pixel's own colour. In these cases the box is 15 for pixels up to 15, and
  // the pixel less 15 above that: 16 gives 1 and 255 gives 240.
  for (const Case c : {Case{15, 15}, Case{16, 1}, Case{0, 15}, Case{255, 240}, Case{7, 15}}) {
    SequenceFixture f;
    one_song_show(f, cmf::encode(simple_song("Tune", "Someone")), c.pixel);
    EXPECT_FALSE(f.run_sequence());
    const auto texts = drawn_texts(f);
    ASSERT_EQ(texts.size(), 2u) << int{c.pixel};
    EXPECT_EQ(texts[0].text, "Kai Twpa =a /e\\w<e to... Tune");
    EXPECT_EQ(texts[0].x, 50);
    EXPECT_EQ(texts[0].y, 100);
    EXPECT_EQ(texts[1].text, " apto tome Someone");
    EXPECT_EQ(texts[1].x, 70);
    // The composer's line stands 20 pixels to the right of the title's and 16 below it.
    EXPECT_EQ(texts[1].y, 116);
    for (const auto& t : texts) {
      EXPECT_EQ(t.fg, c.pixel);
      EXPECT_EQ(t.bg, c.box) << int{c.pixel};
    }
  }
}

TEST(DrawnSongTexts, FollowTheTitleRules) {
  struct Case {
    std::string title, composer;
    std::vector<std::string> drawn;
    std::vector<std::string> spoken;
  };
  // An empty title falls back to the song's name in the list, and underscores become spaces. The
  // title is spoken in lower case but drawn as written, while the composer keeps its capitals in
  // both. Without a composer the second line is neither drawn nor spoken.
  const std::vector<Case> cases = {
      {"", "", {"Kai Twpa =a /e\\w<e to... SONG"}, {"Keh-torra ha Pex-oh-mea,,,, song"}},
      {"Ode_to_JOY", "", {"Kai Twpa =a /e\\w<e to... Ode to JOY"}, {"Keh-torra ha Pex-oh-mea,,,, ode to joy"}},
      {"Air",
       "J._S._Bach",
       {"Kai Twpa =a /e\\w<e to... Air", " apto tome J. S. Bach"},
       {"Keh-torra ha Pex-oh-mea,,,, air", "apto;; toan;;; J. S. Bach"}},
  };
  for (const auto& c : cases) {
    SequenceFixture f;
    one_song_show(f, cmf::encode(simple_song(c.title, c.composer)), 20);
    EXPECT_FALSE(f.run_sequence());
    std::vector<std::string> drawn;
    for (const auto& t : drawn_texts(f)) drawn.push_back(t.text);
    EXPECT_EQ(drawn, c.drawn) << c.title;
    EXPECT_EQ(f.talker().spoken(), c.spoken) << c.title;
  }
}

TEST(DrawnSongTexts, AComposerAtAZeroByteDrawsThePrefixAlone) {
  SequenceFixture f;
  auto bytes = cmf::encode(simple_song("Tune", ""));
  // Bytes 14 and 15 of a CMF header hold the title's offset, low byte first, and bytes 16 and 17
  // the composer's. Four past the start of "Tune" is the zero that ends it, so the composer is
  // present but empty, unlike a song that has no composer at all.
  const std::uint16_t zero = static_cast<std::uint16_t>((bytes[14] | (bytes[15] << 8)) + 4);
  bytes[16] = static_cast<std::uint8_t>(zero & 0xFF);
  bytes[17] = static_cast<std::uint8_t>(zero >> 8);
  one_song_show(f, bytes, 20);
  EXPECT_FALSE(f.run_sequence());
  const auto texts = drawn_texts(f);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, " apto tome ");
}

TEST(DrawnSongTexts, EachPlayedSongFadesItsPictureInAndOut) {
  SequenceFixture f;
  one_song_show(f, cmf::encode(simple_song("Tune", "")), 20);
  EXPECT_FALSE(f.run_sequence());
  // set_palette, the reveal's 34 writes and the hide's 32.
  EXPECT_EQ(f.machine().trace("palette").size(), 1u + 34u + 32u);
  // The screen is switched off once and then on once, so the sequence must not leave it dark.
  const auto screens = f.machine().trace("screen");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0]["on"], "false");
  EXPECT_EQ(screens[1]["on"], "true");
}

}  // namespace
