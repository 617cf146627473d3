// Songs the fuzzer found hard for the resident FM driver, replayed through
// its vector as the fuzz target does: reset, clock, instruments, play, time,
// stop. A chip heard all along falls silent after the stop, as soon as the
// writes queued before it are through; the driver never writes into the
// song; the status ends at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/pc/pc.h"
#include "support/fm_driver_call.h"
#include "support/machine_fixture.h"

namespace {

constexpr std::uint8_t kVector = 0x80;
// The chip emulator queues register writes that come faster than it takes
// them, two samples each and at most 1,024: the stop's own writes may wait
// that long behind earlier ones.
constexpr std::size_t kQueueSamples = 2 * 1024 + machine::kMixRate / 100;

class Capture : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

struct Input {
  std::string name;
  std::uint16_t divisor;
  bool pause_half_way;
  std::vector<std::uint8_t> instruments;  // at offset 0 of the block, the music after them
  std::vector<std::uint8_t> music;
};

// Markers, transposition and notes on running status; rhythm mode switched
// on with drums keyed; a note on the fastest clock there is, whose register
// writes come faster than the chip takes them.
const std::vector<Input> kInputs = {
    {"markers, transposition, running status",
     0x1258,
     false,
     {},
     {0x00, 0xb0, 0x66, 0x07, 0x02, 0xb2, 0x68, 0x40, 0x01, 0x92, 0x3d, 0x67, 0x67, 0x67, 0x67, 0x02, 0x20, 0x67, 0x69,
      0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x90, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x90, 0x3c, 0x64, 0x00, 0x91, 0x40,
      0x5a, 0x18, 0x80, 0x3c, 0x00, 0x00, 0x90, 0x43, 0x64, 0x06, 0xe0, 0x00, 0x48, 0x00, 0x58, 0x12, 0x00, 0x12}},
    {"a note on divisor 1",
     1,
     false,
     {0x21, 0x21, 0x10, 0x00, 0xf2, 0xf2, 0x44, 0x44, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0x58, 0xc0, 0x00, 0x00, 0x90, 0x40, 0x40, 0x10}},
    {"rhythm mode with drums, paused half way", 0x1258, true, {}, {0x00, 0xb0, 0x67, 0x07, 0x02, 0xb2, 0x68, 0x40, 0x01,
                                                                   0x92, 0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                   0x44, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                   0x00, 0xa8, 0x67, 0x01, 0x00, 0x9b, 0x24, 0x78, 0x00,
                                                                   0x9c, 0x26, 0x64, 0x06, 0x9f, 0x2a, 0x5a, 0x06, 0x8b,
                                                                   0x24, 0x00, 0x06, 0x00, 0x00, 0x00}},
};

machine::Registers call(machine::Pc& pc, std::uint16_t fn, std::uint16_t ax = 0, std::uint16_t cx = 0,
                        std::uint16_t dx = 0) {
  return testing_support::fm_driver_call(pc, kVector, fn, ax, cx, dx);
}

TEST(FmDriverInputs, HeardAllAlongTheChipFallsSilentAfterTheStop) {
  for (const Input& in : kInputs) {
    SCOPED_TRACE(in.name);
    testing_support::MachineSpec spec;
    spec.fm_driver = true;
    spec.settings.fm_driver_vector = kVector;
    testing_support::MachineFixture m(spec);
    machine::Pc& pc = m.pc();
    const std::uint16_t song = pc.dos().memory().allocate(0x1000).value();
    const machine::FarAddress status{pc.dos().memory().allocate(1).value(), 0};
    call(pc, 1, status.offset, 0, status.segment);
    std::vector<std::uint8_t> image = in.instruments;
    image.insert(image.end(), in.music.begin(), in.music.end());
    pc.memory().write_block(machine::FarAddress{song, 0}.linear(), image);
    const auto music_offset = static_cast<std::uint16_t>(in.instruments.size());
    const auto instrument_count = static_cast<std::uint16_t>(in.instruments.size() / 16);

    Capture heard;
    pc.timeline().set_sink(&heard);
    call(pc, 8);
    call(pc, 4, in.divisor);
    call(pc, 2, 0, instrument_count, song);
    call(pc, 6, music_offset, 0, song);
    const machine::Ticks step = in.divisor == 1 ? 150 : machine::milliseconds(20);
    for (int s = 0; s < 16; ++s) {
      if (in.pause_half_way && s == 8) {
        call(pc, 9);
        const std::uint8_t held = pc.memory().read8(status);
        pc.let_time_pass(step);
        EXPECT_EQ(pc.memory().read8(status), held) << "paused music moved on";
        call(pc, 10);
      }
      pc.let_time_pass(step);
    }
    call(pc, 7);
    EXPECT_EQ(pc.memory().read8(status), 0);
    const std::size_t stopped_at = heard.samples.size();
    pc.let_time_pass(machine::milliseconds(100));
    pc.timeline().set_sink(nullptr);
    EXPECT_EQ(pc.memory().read8(status), 0);

    float loudest_after = 0;
    for (std::size_t i = 0; i < heard.samples.size(); ++i) {
      ASSERT_TRUE(std::isfinite(heard.samples[i]));
      if (i >= stopped_at + machine::kMixRate / 50)
        loudest_after = std::max(loudest_after, std::fabs(heard.samples[i]));
    }
    EXPECT_LT(loudest_after, 1e-3f) << "still sounding after the stop and the write queue";

    std::vector<std::uint8_t> after(image.size());
    pc.memory().read_block(machine::FarAddress{song, 0}.linear(), after);
    EXPECT_EQ(after, image) << "the driver wrote into the song";
  }
}

}  // namespace
