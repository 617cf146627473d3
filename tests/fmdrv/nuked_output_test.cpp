// The chip's mono output is the emulator's left output, sample for sample:
// for voices 0 to 5 its right output is the left one sample late, and their
// average would be a low-pass that takes the treble off.
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/fmdrv/nuked_chip.h"
#include "machine/pc/clock.h"

namespace {

// A bright note (the modulator loud, full feedback) on one voice, written
// to both the chip and the library's own wrapper of the emulator.
template <typename Chip>
void bright_note(Chip& chip, int voice) {
  static constexpr std::uint8_t kModulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  const auto m = kModulator[voice];
  const auto w = [&](int reg, int value) {
    chip.write(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
  };
  w(0x01, 0x20);
  w(0x20 + m, 0x21);
  w(0x23 + m, 0x21);
  w(0x40 + m, 0x00);
  w(0x43 + m, 0x00);
  w(0x60 + m, 0xF0);
  w(0x63 + m, 0xF0);
  w(0x80 + m, 0x05);
  w(0x83 + m, 0x05);
  w(0xC0 + voice, 0x0E);
  w(0xA0 + voice, 0x41);
  w(0xB0 + voice, 0x36);  // key on, block 5: some 875 Hz, rich in harmonics
}

TEST(NukedOutput, IsTheLibrarysLeftOutputSampleForSample) {
  constexpr std::size_t kSamples = 20'000;
  for (const int voice : {0, 5, 6, 8}) {
    machine::fmdrv::NukedChip chip;
    CNemuopl library(machine::kMixRate);
    library.init();
    bright_note(chip, voice);
    bright_note(library, voice);
    std::vector<float> got(kSamples);
    chip.render(got);
    std::vector<short> stereo(2 * kSamples);
    library.update(stereo.data(), static_cast<int>(kSamples));

    std::size_t differing = 0, right_one_late = 0, right_same = 0, sounding = 0;
    for (std::size_t i = 1; i < kSamples; ++i) {
      const short left = stereo[2 * i], right = stereo[2 * i + 1];
      differing += got[i] != static_cast<float>(left) / 32768.0f ? 1u : 0u;
      if (left == 0) continue;
      ++sounding;
      right_one_late += right == stereo[2 * (i - 1)] ? 1u : 0u;
      right_same += right == left ? 1u : 0u;
    }
    EXPECT_EQ(differing, 0u) << "voice " << voice;
    ASSERT_GT(sounding, kSamples / 2) << "voice " << voice;
    // Why the left alone: the right is the left delayed on voices 0 to 5
    // (the same on 6 to 8), so an average would blur two samples.
    if (voice <= 5) {
      EXPECT_EQ(right_one_late, sounding) << "voice " << voice;
      EXPECT_LT(right_same, sounding / 4) << "voice " << voice;
    } else {
      EXPECT_EQ(right_same, sounding) << "voice " << voice;
    }
  }
}

}  // namespace
