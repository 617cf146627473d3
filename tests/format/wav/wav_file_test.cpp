#include "format/wav/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8);
}

TEST(WavFile, ClipsLoudSamples) {
  TempFolder tmp;
  {
    format::WavFile wav;
    ASSERT_TRUE(wav.open(tmp.path() / "x.wav", 49'716));
    const float samples[] = {2.0f, -3.0f, 1.0f, -1.0f, 0.0f};
    wav.write(samples);
    EXPECT_EQ(wav.samples_written(), 5);
  }  // finished by going out of scope
  const std::string w = tmp.read("x.wav");
  ASSERT_EQ(w.size(), 44u + 10u);
  EXPECT_EQ(le32(w, 40), 10u);
  const std::int16_t expected[] = {32767, -32767, 32767, -32767, 0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(static_cast<std::int16_t>(le16(w, 44 + i * 2)), expected[i]);
}

TEST(WavFile, AFileThatCannotBeMadeIsToldWithItsName) {
  TempFolder tmp;
  format::WavFile wav;
  EXPECT_FALSE(wav.open(tmp.path() / "no folder" / "x.wav", 49'716));
  EXPECT_TRUE(wav.failed());
  EXPECT_NE(wav.error().find("x.wav"), std::string::npos) << wav.error();
  const float samples[] = {0.5f};
  EXPECT_FALSE(wav.write(samples));
  EXPECT_FALSE(wav.finish());
}

}  // namespace
