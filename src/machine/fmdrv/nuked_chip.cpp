#include "machine/fmdrv/nuked_chip.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/pc/clock.h"

namespace machine::fmdrv {

namespace {

// The chip's attenuation when an envelope has died away completely.
constexpr Bit16s kSilentEnvelope = 0x1FF;
// The most a write can wait in the chip's queue before it takes effect (a
// full queue, two samples a write), with room to spare.
constexpr std::int64_t kQueueDrainSamples = 2 * OPL_WRITEBUF_SIZE * OPL_WRITEBUF_DELAY;

// What the chip does to itself, sample by sample, while nothing sounds:
// its 16-bit timer counts; every 64 samples the tremolo steps through its
// 210 positions (up, then down) and every 1,024 the vibrato through its 8;
// the 23-bit noise generator shifts; the write queue's clock counts.
void advance_silent_counters(opl3_chip& chip, std::int64_t samples) {
  for (std::int64_t i = 0; i < samples; ++i) {
    if ((chip.timer & 0x3F) == 0x3F) chip.tremolopos = static_cast<Bit8u>((chip.tremolopos + 1) % 210);
    const int rise = chip.tremolopos < 105 ? chip.tremolopos : 210 - chip.tremolopos;
    chip.tremolo = static_cast<Bit8u>(rise >> chip.tremoloshift);
    if ((chip.timer & 0x3FF) == 0x3FF) chip.vibpos = static_cast<Bit8u>((chip.vibpos + 1) & 7);
    ++chip.timer;
    chip.noise = (chip.noise >> 1) ^ ((chip.noise & 1) != 0 ? 0x400181u : 0u);
    ++chip.writebuf_samplecnt;
  }
}

}  // namespace

struct NukedChip::State {
  opl3_chip chip;
  // The chip as it was when it was last seen silent, moved on by the
  // counters alone; while it keeps matching the real chip, the silence is
  // the idle kind.
  opl3_chip expected;
  bool watching = false;
  std::int64_t watched_for = 0;
  std::vector<Bit16s> buffer;
};

NukedChip::NukedChip() : state_(std::make_unique<State>()) { reset(); }

NukedChip::~NukedChip() = default;

void NukedChip::reset() {
  leave_idle();
  std::memset(&state_->chip, 0, sizeof state_->chip);
  OPL3_Reset(&state_->chip, static_cast<Bit32u>(kMixRate));
  std::fill(std::begin(registers_), std::end(registers_), std::uint8_t{0});
  since_write_ = 0;
}

void NukedChip::write(std::uint8_t reg, std::uint8_t value) {
  leave_idle();
  registers_[reg] = value;
  since_write_ = 0;
  OPL3_WriteRegBuffered(&state_->chip, reg, value);
}

void NukedChip::leave_idle() {
  idle_ = false;
  state_->watching = false;
}

// What the registers say and the envelopes show: no key is down, nothing is
// left of any note, and no operator's loudness moves with the tremolo.
bool NukedChip::nothing_can_sound() const {
  if (since_write_ < kQueueDrainSamples) return false;
  for (int v = 0; v < 9; ++v) {
    if ((registers_[0xB0 + v] & 0x20) != 0) return false;
  }
  if ((registers_[0xBD] & 0x1F) != 0) return false;
  for (int reg = 0x20; reg <= 0x35; ++reg) {
    if ((registers_[reg] & 0x80) != 0) return false;
  }
  for (const opl3_slot& slot : state_->chip.slot) {
    if (slot.eg_rout != kSilentEnvelope) return false;
  }
  return true;
}

void NukedChip::render(std::span<float> out) {
  State& s = *state_;
  if (!idle_ && !s.watching && nothing_can_sound()) {
    std::memcpy(&s.expected, &s.chip, sizeof s.chip);  // padding and all, as it is compared
    s.watching = true;
    s.watched_for = 0;
  }
  constexpr std::size_t kChunk = 512;
  constexpr float kScale = 1.0f / 32768.0f;
  s.buffer.resize(kChunk * 2);
  std::size_t done = 0;
  while (done < out.size() && !idle_) {
    const std::size_t n = std::min(kChunk, out.size() - done);
    OPL3_GenerateStream(&s.chip, s.buffer.data(), static_cast<Bit32u>(n));
    for (std::size_t i = 0; i < n; ++i) {
      out[done + i] = static_cast<float>(s.buffer[2 * i]) * kScale;
    }
    since_write_ += static_cast<std::int64_t>(n);
    if (s.watching) watch_for_silence(std::span<const Bit16s>(s.buffer.data(), 2 * n), static_cast<std::int64_t>(n));
    done += n;
  }
  if (done < out.size()) {
    const auto rest = static_cast<std::int64_t>(out.size() - done);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0.0f);
    advance_silent_counters(s.chip, rest);
    idle_samples_ += rest;
  }
}

void NukedChip::watch_for_silence(std::span<const short> rendered, std::int64_t samples) {
  State& s = *state_;
  const bool zero = std::all_of(rendered.begin(), rendered.end(), [](short v) { return v == 0; });
  advance_silent_counters(s.expected, samples);
  if (!zero || std::memcmp(&s.expected, &s.chip, sizeof s.chip) != 0) {
    s.watching = false;
    return;
  }
  s.watched_for += samples;
  if (s.watched_for >= kProofSamples) idle_ = true;
}

}  // namespace machine::fmdrv
