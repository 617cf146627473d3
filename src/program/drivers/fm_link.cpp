#include "program/drivers/fm_link.h"

#include "machine/pc/cpu.h"
#include "machine/pc/registers.h"
#include "machine/runtime/runtime.h"
#include "program/drivers/dos_gate.h"

namespace {

FmDriverState g_state;

constexpr std::uint8_t kFirstVector = 0x80;
constexpr std::uint8_t kLastVector = 0xBF;
constexpr std::uint16_t kSignatureOffset = 0x0103;
// "FMDRV" 00h as three little-endian words.
constexpr std::uint16_t kSignature[3] = {0x4D46, 0x5244, 0x0056};

// Placed in the program's data at its first use; every poll after that (one
// a millisecond while a song plays) finds it here.
machine::FarAddress status_byte() {
  if (g_state.status_byte == machine::FarAddress{}) g_state.status_byte = rt::current().static_area(1, "music status");
  return g_state.status_byte;
}

struct DriverResult {
  std::uint16_t ax = 0;
  std::uint16_t dx = 0;
};

DriverResult driver_call(std::uint16_t function, std::uint16_t ax = 0, std::uint16_t cx = 0, std::uint16_t dx = 0,
                         std::uint16_t di = 0) {
  machine::Cpu& cpu = rt::current().cpu();
  machine::Registers r;
  r.bx = function;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  r.di = di;
  r.flags = cpu.flags();
  cpu.interrupt(g_state.interrupt_number, r);
  return {r.ax, r.dx};
}

std::uint16_t vector_segment(std::uint8_t v) {
  RegisterPack regs;
  regs.ax = static_cast<std::uint16_t>(0x3500 | v);
  dos_call(regs, regs);
  return regs.es;
}

bool has_signature(std::uint16_t segment) {
  const auto& memory = rt::current().cpu().memory();
  for (std::uint16_t i = 0; i < 3; ++i) {
    const machine::FarAddress at{segment, static_cast<std::uint16_t>(kSignatureOffset + 2 * i)};
    if (memory.read16(at) != kSignature[i]) return false;
  }
  return true;
}

void register_status(machine::FarAddress address) {
  const DriverResult left = driver_call(1, address.offset, 0, address.segment);
  g_state.kept_status_address = {left.dx, left.ax};
}

}  // namespace

FmDriverState& fm_driver_state() { return g_state; }
void reset_fm_driver_state() { g_state = FmDriverState{}; }

std::uint16_t fm_find_driver() {
  for (unsigned v = kFirstVector; v <= kLastVector; ++v) {
    const auto vector = static_cast<std::uint8_t>(v);
    if (!has_signature(vector_segment(vector))) continue;
    g_state.interrupt_number = vector;
    register_status(status_byte());
    return vector;
  }
  return 0;
}

std::uint16_t fm_reset() { return driver_call(8).ax; }
std::uint16_t fm_set_clock_divisor(std::uint16_t divisor) { return driver_call(4, divisor).ax; }
std::uint16_t fm_set_instruments(machine::FarAddress table, std::uint16_t count) {
  return driver_call(2, table.offset, count, table.segment).ax;
}
std::uint16_t fm_play_music(machine::FarAddress music) { return driver_call(6, music.offset, 0, music.segment).ax; }
std::uint16_t fm_stop_music() { return driver_call(7).ax; }
std::uint16_t fm_pause_music() { return driver_call(9).ax; }
std::uint16_t fm_resume_music() { return driver_call(10).ax; }

// The driver writes the byte from its timer interrupt: the test and the
// exchange are one step, with interrupts masked, and the flags come back as
// they were.
std::uint16_t fm_poll_status() {
  machine::Cpu& cpu = rt::current().cpu();
  const std::uint16_t saved = cpu.flags();
  cpu.set_interrupts_enabled(false);
  auto byte = cpu.memory().atomic_byte(status_byte());
  std::uint8_t seen = byte.load(std::memory_order_acquire);
  while (seen != 0 && !byte.compare_exchange_weak(seen, 0xFF, std::memory_order_acq_rel)) {
  }
  cpu.set_flags(saved);
  return seen;
}

void fm_reregister_status() {
  driver_call(1, g_state.kept_status_address.offset, 0, g_state.kept_status_address.segment);
}
