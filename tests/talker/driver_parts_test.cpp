// The driver's pure parts: settings to voice, the word list, the rate
// conversion and the line into the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "machine/pc/clock.h"
#include "machine/talker/pronunciations.h"
#include "machine/talker/resampler.h"
#include "machine/talker/speech_output.h"
#include "machine/talker/speech_settings.h"

namespace {

using namespace machine::talker;

TEST(SpeechSettingsTest, StartValuesGiveTheUsualVoice) {
  // Settings of 5 land in the middle of a 0 to 100 scale for pitch and range, while volume is
  // already at 100.
  const VoiceParameters p = voice_parameters(SpeechSettings{0, 0, 5, 5, 5});
  EXPECT_EQ(p.voice_name, "en");
  EXPECT_EQ(p.rate, 175);
  EXPECT_EQ(p.pitch, 50);
  EXPECT_EQ(p.range, 50);
  EXPECT_EQ(p.volume, 100);
}

TEST(SpeechSettingsTest, ValuesAboveNineCountAsNine) {
  // Covers 10, the first value past the limit, as well as 0x8000 and 0xFFFF, which would turn
  // negative if read as signed 16-bit numbers and be limited at the wrong end.
  EXPECT_EQ(voice_parameters(SpeechSettings{0xFFFF, 40, 10, 99, 0x8000}),
            voice_parameters(SpeechSettings{9, 9, 9, 9, 9}));
  const VoiceParameters low = voice_parameters(SpeechSettings{0, 0, 0, 0, 0});
  EXPECT_EQ(low.volume, 0);
  EXPECT_EQ(low.pitch, 0);
  EXPECT_GE(low.rate, 80) << "espeak's slowest rate";
}

struct SpellCase {
  const char* text;
  const char* spoken;
};

TEST(PronunciationsTest, WholeWordsWithoutRegardToCase) {
  Pronunciations list;
  ASSERT_TRUE(list.add("SVGA", "ess vee gee ay"));
  ASSERT_TRUE(list.add("cmf", "see em eff"));
  // Punctuation and spaces around a word are kept as they are. A letter directly before or after
  // makes it another word, so "SVGAs" and "xSVGA" stay.
  for (const SpellCase& c : {SpellCase{"SVGA", "ess vee gee ay"},
                             SpellCase{"svga;; cmf", "ess vee gee ay;; see em eff"}, SpellCase{"SVGAs", "SVGAs"},
                             SpellCase{"xSVGA", "xSVGA"}, SpellCase{"TAMBRIX SVGA.", "TAMBRIX ess vee gee ay."}}) {
    EXPECT_EQ(list.apply(c.text), c.spoken) << c.text;
  }
}

TEST(PronunciationsTest, RefusesNonWordsAndAFullList) {
  Pronunciations list;
  EXPECT_FALSE(list.add("", "x"));
  EXPECT_FALSE(list.add("two words", "x"));
  for (std::size_t i = 0; i < Pronunciations::kCapacity; ++i) {
    std::string w = "w";
    // Writes i in base 26 with letters, lowest digit first, so that every word is new: 0 gives
    // "wz", 1 gives "wbz" and 26 gives "wabz". A repeated word would replace an entry and the list
    // would not fill.
    for (std::size_t n = i; n; n /= 26) w.push_back(static_cast<char>('a' + n % 26));
    w += "z";
    ASSERT_TRUE(list.add(w, "x")) << w;
  }
  EXPECT_FALSE(list.add("another", "x"));
  // "wz" was the first word added. Replacing it needs no free place, so the full list must allow
  // it.
  EXPECT_TRUE(list.add("wz", "again")) << "a word already there may change";
  EXPECT_TRUE(list.remove("WZ"));
  // The removal above, asked for in capitals, took the entry out, so there is nothing left to
  // remove.
  EXPECT_FALSE(list.remove("wz"));
}

// An amplitude of 1 is full scale, 32767; more would not fit into 16 bits.
std::vector<std::int16_t> sine(double hz, int rate, double seconds, double amplitude) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(amplitude * 32767 *
                                     std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return s;
}

// Correlates the samples with a cosine and a sine of the given frequency, so the phase does not
// matter. A sine of amplitude A gives about A * A / 4 over many periods. The range excludes its
// end and must not be empty.
double power_at(const std::vector<float>& x, double hz, int rate, std::size_t from, std::size_t to) {
  const double w = 2 * std::numbers::pi * hz / rate;
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    re += static_cast<double>(x[i]) * std::cos(w * static_cast<double>(i));
    im += static_cast<double>(x[i]) * std::sin(w * static_cast<double>(i));
  }
  const double n = static_cast<double>(to - from);
  return (re * re + im * im) / (n * n);
}

TEST(ResamplerTest, UpsampledToneKeepsPitchAndLevelWithoutImages) {
  constexpr int kFrom = 22050;
  const auto in = sine(1000, kFrom, 1.0, 0.5);
  const auto out = resample(in, kFrom, machine::kMixRate);
  EXPECT_NEAR(static_cast<double>(out.size()), machine::kMixRate, 1.0);
  // Away from the edges: the tone at 1 kHz with its level; its image at
  // 22050 - 1000 Hz is far below it.
  const std::size_t from = 2000, to = out.size() - 2000;
  const double tone = power_at(out, 1000, machine::kMixRate, from, to);
  const double image = power_at(out, kFrom - 1000, machine::kMixRate, from, to);
  // Amplitude 0.5 gives a power of 0.0625, whose root is 0.25; doubling brings back 0.5.
  EXPECT_NEAR(std::sqrt(tone) * 2, 0.5, 0.01);
  // A millionth of the power is a thousandth of the amplitude, 60 dB down.
  EXPECT_LT(image, tone * 1e-6);
}

TEST(ResamplerTest, DownsamplingDropsWhatTheNewRateCannotHold) {
  // The new rate holds frequencies up to 11025 Hz. Without a filter, 20000 Hz would come back as a
  // tone at 22050 - 20000 = 2050 Hz.
  const auto in = sine(20000, 48000, 0.5, 0.5);
  const auto out = resample(in, 48000, 22050);
  double sum = 0;
  // Leaves out 500 samples at each end, where the filter runs past the data. The limit of 0.005
  // compares with about 0.35 for the input's own effective level.
  for (std::size_t i = 500; i + 500 < out.size(); ++i) sum += static_cast<double>(out[i]) * static_cast<double>(out[i]);
  EXPECT_LT(std::sqrt(sum / static_cast<double>(out.size() - 1000)), 0.005);
}

TEST(ResamplerTest, NothingInNothingOut) {
  EXPECT_TRUE(resample({}, 22050, machine::kMixRate).empty());
  const std::vector<std::int16_t> one{1000};
  // A source rate of 0 gives an empty result, although there is a sample to convert.
  EXPECT_TRUE(resample(one, 0, machine::kMixRate).empty());
}

TEST(SpeechOutputTest, PlaysQueuedSpeechInOrderAcrossRenders) {
  SpeechOutput output;
  output.queue(std::make_shared<const std::vector<float>>(std::vector<float>{0.1f, 0.2f, 0.3f}));
  // An empty piece between two others must neither stop the queue nor leave a gap.
  output.queue(std::make_shared<const std::vector<float>>(std::vector<float>{}));
  output.queue(std::make_shared<const std::vector<float>>(std::vector<float>{0.4f}));
  EXPECT_EQ(output.pending(), 4u);
  std::vector<float> a(2, 1.0f), b(4, 0.0f);
  output.render(0, a, true);
  // Carries on at sample 2, where the first render ended. It finishes one piece, starts the next
  // within the same buffer, and leaves the remainder as it was.
  output.render(2, b, true);
  EXPECT_EQ(a, (std::vector<float>{1.1f, 1.2f})) << "added into what is there";
  EXPECT_EQ(b, (std::vector<float>{0.3f, 0.4f, 0.0f, 0.0f}));
  EXPECT_EQ(output.pending(), 0u);
}

TEST(SpeechOutputTest, UnheardSpeechStillPasses) {
  SpeechOutput output;
  output.queue(std::make_shared<const std::vector<float>>(std::vector<float>(10, 0.5f)));
  std::vector<float> out(6, 0.0f);
  // With the last argument false nothing is mixed in, yet 6 of the 10 samples are used up. Speech
  // therefore keeps its timing while it is not heard.
  output.render(0, out, false);
  EXPECT_EQ(out, std::vector<float>(6, 0.0f));
  EXPECT_EQ(output.pending(), 4u);
}

}  // namespace
