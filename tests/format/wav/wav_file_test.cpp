#include "format/wav/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/wav/wav_reader.h"
#include "support/little_endian.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

using testing_support::le16;
using testing_support::le32;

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

TEST(WavFile, WhatIsWrittenReadsBackToTheNearestStep) {
  TempFolder tmp;
  const std::vector<float> samples = {0.0f, 0.25f, -0.5f, 1.0f, -1.0f, 0.123f};
  {
    format::WavFile wav;
    ASSERT_TRUE(wav.open(tmp.path() / "x.wav", 22'050));
    ASSERT_TRUE(wav.write(samples));
    ASSERT_TRUE(wav.finish());
  }
  std::string error;
  const auto sound = format::read_wav(tmp.path() / "x.wav", error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->rate, 22'050);
  ASSERT_EQ(sound->samples.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(sound->samples[i], samples[i], 1.0 / 32'000) << i;
}

// A stereo file (as other players write them) is read with its two
// channels mixed; what is not 16-bit PCM WAV is refused with its cause.
TEST(WavReader, MixesChannelsAndRefusesWhatItCannotRead) {
  TempFolder tmp;
  const auto wav = [](std::uint16_t channels, std::uint16_t bits, const std::string& data) {
    const auto le = [](std::uint32_t v, int bytes) {
      std::string s;
      for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
      return s;
    };
    return "RIFF" + le(static_cast<std::uint32_t>(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(channels, 2) + le(8'000, 4) + le(8'000u * channels * bits / 8, 4) +
           le(static_cast<std::uint32_t>(channels * bits / 8), 2) + le(bits, 2) + "data" +
           le(static_cast<std::uint32_t>(data.size()), 4) + data;
  };
  // Left 16384 and right -8192, then both 8192: 0.125 and 0.25.
  tmp.write("stereo.wav", wav(2, 16, std::string("\x00\x40\x00\xE0\x00\x20\x00\x20", 8)));
  std::string error;
  const auto sound = format::read_wav(tmp.path() / "stereo.wav", error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->samples, (std::vector<float>{0.125f, 0.25f}));

  tmp.write("eight.wav", wav(1, 8, "abcd"));
  tmp.write("text.wav", std::string("hello, this is no sound"));
  const struct {
    const char* file;
    const char* said;
  } refused[] = {{"eight.wav", "eight.wav: not 16-bit PCM"},
                 {"text.wav", "text.wav: not a WAV file"},
                 {"missing.wav", "missing.wav: cannot be read: No such file or directory"}};
  for (const auto& r : refused) {
    EXPECT_FALSE(format::read_wav(tmp.path() / r.file, error)) << r.file;
    EXPECT_NE(error.find(r.said), std::string::npos) << error;
  }
}

}  // namespace
