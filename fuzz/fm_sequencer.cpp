// The resident FM driver on arbitrary songs: an instrument table and a music
// block from the input are placed in machine memory and handed to the real
// driver through its vector (reset, clock, instruments, play), then machine
// time passes, unheard, for a bounded number of the driver's timer ticks.
//
// Input: flags, divisor (2 bytes), instrument count (2 bytes), the number of
// 16-byte instrument records that follow (1 byte), the records, the music.
// Flags: bit 0 pauses half way and resumes; bit 1 puts the music at the very
// end of its segment, else right after the instruments; bits 2 to 6 all set
// listen to the chip all along, for a shorter stretch, and check that
// the stop silences it. (Unheard, the chip does not move on: its register
// writes wait for the first sample somebody hears, so silence can only be
// judged when heard.) The sequencer itself needs no sound, and the chip's
// samples cost some 20 times the rest of a run: they are made for a
// thirty-second of the inputs (thousands a minute still), over 60 ms of
// music and 80 ms after the stop; the other runs make none (a machine
// without a sink renders no chip sample).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "machine/pc/pc.h"
#include "support/fm_driver_call.h"
#include "support/machine_fixture.h"

namespace {

constexpr std::uint8_t kVector = 0x80;
constexpr std::uint32_t kBlock = 0x10000;
constexpr std::uint16_t kDone = 0;
constexpr std::uint16_t kNothingToDo = 1;
constexpr int kSteps = 16;

class CaptureSink : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

struct Rig {
  testing_support::MachineFixture machine{[] {
    testing_support::MachineSpec spec;
    spec.fm_driver = true;
    spec.settings.fm_driver_vector = kVector;
    return spec;
  }()};
  std::uint16_t song = 0;
  machine::FarAddress status{};
  // What the song block holds: the last run's bytes (the driver never
  // writes there, which every run checks). The next run's bytes and what
  // the block holds after it are made in buffers kept for every run.
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kBlock, 0);
  std::vector<std::uint8_t> next = std::vector<std::uint8_t>(kBlock, 0);
  std::vector<std::uint8_t> after = std::vector<std::uint8_t>(kBlock, 0);
  CaptureSink sink;

  Rig() {
    auto& pc = machine.pc();
    pc.trace().keep_in_memory(false);  // it would grow with every run
    song = pc.dos().memory().allocate(kBlock / 16).value();
    status = {pc.dos().memory().allocate(1).value(), 0};
    call(1, status.offset, 0, status.segment);
  }

  machine::Registers call(std::uint16_t fn, std::uint16_t ax = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    return testing_support::fm_driver_call(machine.pc(), kVector, fn, ax, cx, dx);
  }
  std::uint8_t status_byte() { return machine.pc().memory().atomic_byte(status).load(); }
  const std::vector<std::uint8_t>& block() {
    machine.pc().memory().read_block(machine::FarAddress{song, 0}.linear(), after);
    return after;
  }
};

// One for every run, gone with the process: its show folder with it.
Rig& rig_once() {
  static Rig rig;
  return rig;
}

std::uint16_t word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t flags = data[0];
  const std::uint16_t divisor = word(data + 1);
  const std::uint16_t instrument_count = word(data + 3);
  const std::size_t records = std::min<std::size_t>(data[5], (size - 6) / 16);
  const std::uint8_t* instruments = data + 6;
  const std::uint8_t* music = instruments + 16 * records;
  const std::size_t music_size = std::min<std::size_t>(size - 6 - 16 * records, kBlock - 16 * records);

  Rig& rig = rig_once();
  auto& pc = rig.machine.pc();
  auto& memory = pc.memory();
  // Every run starts from the same memory, so that a finding repeats: the
  // block is all zero but for this input's bytes.
  std::vector<std::uint8_t>& image = rig.next;
  std::fill(image.begin(), image.end(), std::uint8_t{0});
  std::copy_n(instruments, 16 * records, image.begin());
  const auto music_offset = static_cast<std::uint16_t>((flags & 2) != 0 ? kBlock - music_size : 16 * records);
  std::copy_n(music, music_size, image.begin() + music_offset);
  constexpr std::uint32_t kChunk = 256;
  for (std::uint32_t at = 0; at < kBlock; at += kChunk) {
    if (std::memcmp(image.data() + at, rig.image.data() + at, kChunk) == 0) continue;
    memory.write_block(machine::FarAddress{rig.song, static_cast<std::uint16_t>(at)}.linear(),
                       std::span(image).subspan(at, kChunk));
  }
  rig.image.swap(image);

  const bool listen = (flags & 0x7C) == 0x7C;
  CaptureSink& sink = rig.sink;
  sink.samples.clear();
  if (listen) pc.timeline().set_sink(&sink);
  rig.call(8);
  if (rig.status_byte() != 0) __builtin_trap();
  rig.call(4, divisor);
  rig.call(2, 0, instrument_count, rig.song);
  rig.call(6, music_offset, 0, rig.song);

  // A bounded number of timer ticks, and never more than four seconds (60 ms
  // when every sample is made).
  const machine::Ticks period = divisor == 0 ? 65'536 : divisor;
  const machine::Ticks span =
      std::min<machine::Ticks>(3000 * period, listen ? machine::milliseconds(60) : 4 * machine::kTicksPerSecond);
  const machine::Ticks step = std::max<machine::Ticks>(span / kSteps, 1);
  for (int s = 0; s < kSteps; ++s) {
    // The status is 0 or 1, or a marker's value: a data byte.
    if (rig.status_byte() >= 0x80) __builtin_trap();
    if ((flags & 1) != 0 && s == kSteps / 2) {
      const bool was_playing = rig.call(9).ax == kDone;
      const std::uint8_t held = rig.status_byte();
      pc.let_time_pass(step);
      // Paused music takes no step: the status holds.
      if (was_playing && rig.status_byte() != held) __builtin_trap();
      rig.call(10);
    }
    pc.let_time_pass(step);
  }

  // Music that has ended by itself has left the status at 0.
  const std::uint8_t last = rig.status_byte();
  const std::uint16_t stopped = rig.call(7).ax;
  if (stopped != kDone && stopped != kNothingToDo) __builtin_trap();
  if (stopped == kNothingToDo && last != 0) __builtin_trap();
  if (rig.status_byte() != 0) __builtin_trap();

  // After the stop no timer step runs, and a chip that was heard all along
  // falls silent. The emulator queues register writes that come faster than
  // it takes them (two samples each, at most 1,024 waiting), so the stop's
  // own writes may wait behind up to some 41 ms of earlier ones. The stop
  // cuts the card's output capacitor out, so no tail of it follows: from
  // 51 ms on, what is heard is silence.
  constexpr machine::Ticks kAfterStop = machine::milliseconds(80);
  constexpr std::size_t kQueueSamples = 2 * 1024 + machine::kMixRate / 100;
  pc.let_time_pass(kAfterStop);
  if (rig.status_byte() != 0) __builtin_trap();
  if (listen) {
    const std::size_t stop_at = sink.samples.size() - static_cast<std::size_t>(machine::sample_at_tick(kAfterStop));
    for (std::size_t i = 0; i < sink.samples.size(); ++i) {
      const float v = sink.samples[i];
      if (!std::isfinite(v) || (i >= stop_at + kQueueSamples && std::fabs(v) > 1e-3f)) __builtin_trap();
    }
    pc.timeline().set_sink(nullptr);
  }

  // The driver never writes into the song.
  const std::vector<std::uint8_t>& after = rig.block();
  if (std::memcmp(after.data(), rig.image.data(), kBlock) != 0) __builtin_trap();
  return 0;
}
