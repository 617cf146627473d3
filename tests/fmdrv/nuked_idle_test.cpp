#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "machine/fmdrv/nuked_chip.h"
#include "machine/pc/clock.h"

namespace {

using machine::fmdrv::NukedChip;

// The library's own wrapper of the same emulator: what the chip must sound
// like, sample for sample, idle or not.
class Reference {
 public:
  Reference() : opl_(machine::kMixRate) { opl_.init(); }
  void write(std::uint8_t reg, std::uint8_t value) { opl_.write(reg, value); }
  void reset() { opl_.init(); }
  std::vector<float> render(std::size_t n) {
    std::vector<short> shorts(2 * n);
    opl_.update(shorts.data(), static_cast<int>(n));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(shorts[2 * i]) / 32768.0f;  // the left output alone
    return out;
  }

 private:
  CNemuopl opl_;
};

// Both chips, given the same writes and asked for the same samples in
// chunks of varying size; counts the samples that differ.
class SideBySide {
 public:
  void write(std::uint8_t reg, std::uint8_t value) {
    chip.write(reg, value);
    reference.write(reg, value);
  }
  void reset() {
    chip.reset();
    reference.reset();
  }
  void render(std::size_t samples) {
    while (samples > 0) {
      const std::size_t n = std::min<std::size_t>(samples, 1 + rng() % 1500);
      const std::vector<float> want = reference.render(n);
      std::vector<float> got(n);
      chip.render(got);
      for (std::size_t i = 0; i < n; ++i) differing += got[i] != want[i] ? 1 : 0;
      samples -= n;
    }
  }
  // A note on voice 0, with the vibrato, the tremolo, or both.
  void note(std::uint8_t characteristic, std::uint8_t release) {
    write(0x20, characteristic);
    write(0x23, characteristic);
    write(0x40, 0x10);
    write(0x43, 0x00);
    write(0x60, 0xF4);
    write(0x63, 0xF4);
    write(0x80, release);
    write(0x83, release);
    write(0xC0, 0x0E);
    write(0xA0, 0x98);
    write(0xB0, 0x31);
  }
  // What the FM driver writes when it resets its voices: levels off,
  // fastest release, every pitch and characteristic 0, rhythm off.
  void driver_reset() {
    static constexpr std::uint8_t kModulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (const std::uint8_t m : kModulator) {
      for (const std::uint8_t op : {m, static_cast<std::uint8_t>(m + 3)}) {
        write(static_cast<std::uint8_t>(0x40 + op), 0x3F);
        write(static_cast<std::uint8_t>(0x80 + op), 0xFF);
      }
    }
    for (int v = 0; v < 9; ++v) {
      for (const std::uint8_t op : {kModulator[v], static_cast<std::uint8_t>(kModulator[v] + 3)}) {
        write(static_cast<std::uint8_t>(0x20 + op), 0);
        write(static_cast<std::uint8_t>(0x60 + op), 0);
        write(static_cast<std::uint8_t>(0xE0 + op), 0);
      }
      write(static_cast<std::uint8_t>(0xA0 + v), 0);
      write(static_cast<std::uint8_t>(0xB0 + v), 0);
      write(static_cast<std::uint8_t>(0xC0 + v), 0);
    }
    write(0x01, 0x20);
    write(0x08, 0x00);
    write(0xBD, 0x00);
  }

  NukedChip chip;
  Reference reference;
  std::mt19937 rng{7};
  std::int64_t differing = 0;
};

TEST(NukedIdle, SoundsSampleForSampleAsTheLibrarysOwnWrapperAndIdlesInTheSilences) {
  SideBySide both;
  both.driver_reset();
  both.render(100'000);  // waiting at the title screen
  const std::int64_t idle_at_title = both.chip.idle_samples();
  EXPECT_GT(idle_at_title, 80'000);

  // Notes with the deep tremolo and vibrato, and the silences after them,
  // whose lengths cross the counters' periods: the tremolo's 13,440
  // samples, the vibrato's 8,192, the timer's 65,536.
  both.write(0xBD, 0xC0);
  both.note(0xE1, 0x2F);
  both.render(30'000);
  EXPECT_FALSE(both.chip.idle());
  both.write(0xB0, 0x11);  // key off; the note dies away
  both.render(40'000);
  both.driver_reset();
  for (const std::size_t silence : {5'000u, 13'441u, 8'191u, 70'000u, 65'536u}) {
    both.render(silence);
    both.note(0x61, 0x1F);
    both.render(3'000);
    both.write(0xB0, 0x11);
    both.render(12'000);
    both.driver_reset();
  }
  // From power-on again, long silences, then the drums, whose cymbal and
  // hi-hat are made of the noise generator.
  for (const std::size_t silence : {70'000u, 13'441u, 30'000u}) {
    both.reset();
    both.driver_reset();
    both.render(silence);
    both.write(0xBD, 0x20);
    both.note(0x01, 0x0F);
    both.write(0xB7, 0x12);
    both.write(0xB8, 0x12);
    both.write(0xBD, 0x3F);
    both.render(6'000);
    both.write(0xBD, 0x20);
    both.render(20'000);
  }

  EXPECT_EQ(both.differing, 0);
  EXPECT_GT(both.chip.idle_samples(), idle_at_title + 80'000);
}

TEST(NukedIdle, RandomWritesAndResetsSoundAsTheWrapperDoes) {
  SideBySide both;
  std::mt19937 rng(11);
  for (int step = 0; step < 250; ++step) {
    const auto what = rng() % 20;
    if (what == 0) {
      both.reset();
    } else if (what < 4) {
      both.driver_reset();
    } else {
      for (int w = rng() % 4; w > 0; --w) {
        both.write(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()));
      }
    }
    both.render(rng() % 3 == 0 ? 8'000 + rng() % 12'000 : 1 + rng() % 400);
  }
  EXPECT_EQ(both.differing, 0);
  EXPECT_GT(both.chip.idle_samples(), 0);
}

}  // namespace
