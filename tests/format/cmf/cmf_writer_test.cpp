#include "format/cmf/cmf_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cmf_fixtures.h"

namespace {

int u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

std::string text_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::string s;
  while (b.at(at) != 0) s.push_back(static_cast<char>(b[at++]));
  return s;
}

using testing_support::two_instrument_song;

TEST(CmfWriter, HeaderFieldsAndTextsAreWhereTheySay) {
  const cmf::Song song = two_instrument_song();
  const std::vector<std::uint8_t> b = cmf::encode(song);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CTMF");
  EXPECT_EQ(u16(b, 4), 0x0101);
  EXPECT_EQ(u16(b, 10), 24);
  EXPECT_EQ(u16(b, 12), 96);
  EXPECT_EQ(u16(b, 14), 40);
  EXPECT_EQ(text_at(b, 40), "Ode_to_Joy");
  EXPECT_EQ(text_at(b, static_cast<std::size_t>(u16(b, 16))), "Beethoven");
  EXPECT_EQ(text_at(b, static_cast<std::size_t>(u16(b, 18))), "arranged");
  EXPECT_EQ(u16(b, 36), 2);
  EXPECT_EQ(u16(b, 38), 100);
  for (std::size_t channel = 0; channel < 16; ++channel)
    EXPECT_EQ(b[20 + channel], channel == 0 || channel == 3 ? 1 : 0) << channel;

  const auto instruments = static_cast<std::size_t>(u16(b, 6));
  EXPECT_EQ(instruments % 2, 0u);
  EXPECT_EQ(static_cast<std::size_t>(u16(b, 8)), instruments + 32);
  EXPECT_EQ(b[instruments], 1);
  EXPECT_EQ(b[instruments + 15], 16);
  EXPECT_EQ(b[instruments + 16], 0);
  const std::vector<std::uint8_t> music(b.begin() + u16(b, 8), b.end());
  EXPECT_EQ(music, song.music);
}

TEST(CmfWriter, EmptyTextsHaveOffsetZero) {
  cmf::Song song;
  song.music = cmf::MusicBuilder().end(0).bytes();
  const std::vector<std::uint8_t> b = cmf::encode(song);
  EXPECT_EQ(u16(b, 14), 0);
  EXPECT_EQ(u16(b, 16), 0);
  EXPECT_EQ(u16(b, 18), 0);
  EXPECT_EQ(u16(b, 6), 40);
}

TEST(CmfWriter, OddInstrumentOffsetPutsTheMusicRightAfterTheRecords) {
  for (const std::string title : {"A", "AB", ""}) {
    cmf::Song song = two_instrument_song();
    song.title = title;
    song.odd_instrument_offset = true;
    const std::vector<std::uint8_t> b = cmf::encode(song);
    EXPECT_EQ(u16(b, 6) % 2, 1) << title;
    EXPECT_EQ(u16(b, 8), u16(b, 6) + 32) << title;
  }
}

TEST(CmfWriter, MakeInstrumentOrdersTheRegisters) {
  const cmf::Instrument in = cmf::make_instrument({0x21, 0x31, 0x4F, 0x00, 0xF2, 0xF3, 0x54, 0x55, 1, 2, 0x0E});
  const std::array<std::uint8_t, 16> expected{0x21, 0x31, 0x4F, 0x00, 0xF2, 0xF3, 0x54, 0x55,
                                              1,    2,    0x0E, 0,    0,    0,    0,    0};
  EXPECT_EQ(in.bytes, expected);
}

struct LengthCase {
  std::uint32_t value;
  std::vector<std::uint8_t> bytes;
};

TEST(CmfWriter, DeltaTimesUseTheVariableLengthForm) {
  const LengthCase cases[] = {{0, {0x00}},
                              {0x7F, {0x7F}},
                              {0x80, {0x81, 0x00}},
                              {0x3FFF, {0xFF, 0x7F}},
                              {0x4000, {0x81, 0x80, 0x00}},
                              {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const LengthCase& c : cases) EXPECT_EQ(cmf::variable_length(c.value), c.bytes) << c.value;
}

TEST(CmfWriter, MusicBuilderEventBytes) {
  const std::vector<std::uint8_t> bytes = cmf::MusicBuilder()
                                              .note_on(0, 2, 64, 90)
                                              .note_off(200, 2, 64)
                                              .program(0, 11, 5)
                                              .controller(1, 1, 7, 100)
                                              .pitch_bend(0, 0, 0x2000)
                                              .marker(0, 3)
                                              .rhythm(0, true)
                                              .end(5)
                                              .bytes();
  const std::vector<std::uint8_t> expected{0x00, 0x92, 64,   90,   0x81, 0x48, 0x82, 64,   0,    0x00, 0xCB,
                                           5,    0x01, 0xB1, 7,    100,  0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0,
                                           0x66, 3,    0x00, 0xB0, 0x67, 1,    0x05, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(bytes, expected);
}

}  // namespace
