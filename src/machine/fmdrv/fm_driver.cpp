#include "machine/fmdrv/fm_driver.h"

#include <algorithm>

#include "machine/pc/pc.h"

namespace machine::fmdrv {

namespace {
constexpr std::uint16_t kDone = 0;
constexpr std::uint16_t kNothingToDo = 1;
constexpr std::uint16_t kNoSuchFunction = 0xFFFF;
}  // namespace

FmDriver::FmDriver(Pc& pc, std::uint16_t segment, std::uint8_t vector, register_log::OplRegisterLog* log,
                   FmScore* score)
    : pc_(pc),
      segment_(segment),
      score_(score),
      logs_(log, score),
      chip_(make_opl_chip(pc.settings().opl)),
      registers_(*chip_, logs_.any() ? &logs_ : nullptr),
      output_(registers_),
      voices_(registers_),
      sequencer_(pc.memory(), voices_, [this](std::uint8_t v) { write_status(v); }) {
  pc_.memory().write_string({segment_, kSignatureOffset}, std::string("FMDRV\0", 6));
  pc_.memory().fill(FarAddress{segment_, kChannelTableOffset}.linear(), 16, 0);
  sequencer_.set_channel_table({segment_, kChannelTableOffset});
  rendered_end_ = pc_.timeline().samples_rendered();
  registers_.set_sample(rendered_end_);
  voices_.reset();
  pc_.place_routine(entry(), [this](Registers& r) { call(r); });
  pc_.set_vector(vector, entry());
  pc_.timeline().add_source(this);
}

FmDriver::~FmDriver() {
  pc_.timeline().remove_source(this);
  // The vector may still be called after the driver has gone.
  pc_.place_routine(entry(), [](Registers& r) { r.ax = kNoSuchFunction; });
}

void FmDriver::call(Registers& r) {
  pc_.trace().event("fm", {Trace::number("fn", r.bx)});
  std::lock_guard lock(mutex_);
  switch (r.bx) {
    case 0:
      r.ax = kVersion;
      break;
    case 1:
      set_status_address(r);
      break;
    case 2:
      set_instruments(r);
      break;
    case 3:
      system_clock_ = r.ax;
      r.ax = kDone;
      break;
    case 4:
      set_divisor(r);
      break;
    case 5:
      sequencer_.set_transposition(static_cast<std::int16_t>(r.ax));
      r.ax = kDone;
      break;
    case 6:
      play(r);
      break;
    case 7:
      stop(r);
      break;
    case 8:
      reset(r);
      break;
    case 9:
      pause(r);
      break;
    case 10:
      resume(r);
      break;
    case 12:
      r.dx = segment_;
      r.ax = kChannelTableOffset;
      break;
    case 13:
    case 14:
    case 15:
      r.ax = kDone;
      break;
    default:
      r.ax = kNoSuchFunction;
      break;
  }
}

// DX:AX come back as they went: a caller that keeps them and registers them
// again (as the show does after every song) names the same byte again.
bool FmDriver::busy() const {
  std::lock_guard lock(mutex_);
  return sequencer_.playing() && !paused_;
}

void FmDriver::set_status_address(Registers& r) { status_ = {r.dx, r.ax}; }

void FmDriver::set_instruments(Registers& r) {
  sequencer_.set_instruments({r.dx, r.ax}, r.cx);
  r.ax = kDone;
}

void FmDriver::set_divisor(Registers& r) {
  divisor_ = r.ax == 0 ? 65'536 : r.ax;  // as the timer chip counts
  restart_timer();
  r.ax = kDone;
}

void FmDriver::play(Registers& r) {
  paused_ = false;
  write_status(1);
  start_output();
  restart_timer();
  sequencer_.start({r.dx, r.ax});
  r.ax = kDone;
}

void FmDriver::stop(Registers& r) {
  const bool was_playing = sequencer_.playing();
  sequencer_.stop();
  cut_output();
  paused_ = false;
  write_status(0);
  r.ax = was_playing ? kDone : kNothingToDo;
}

void FmDriver::reset(Registers& r) {
  sequencer_.stop();
  sequencer_.reset();
  // The chip starts every song from power-on, whatever the last one left
  // in it (the phases its silent operators stopped at, its counters); so
  // the sound from here on is a function of what the driver writes from
  // here on, and can be rendered apart from what came before.
  registers_.reset();
  note(FmEvent::Kind::chip_reset);
  voices_.reset();
  cut_output();
  paused_ = false;
  divisor_ = 65'536;
  write_status(0);
  r.ax = kDone;
}

void FmDriver::pause(Registers& r) {
  if (!sequencer_.playing() || paused_) {
    r.ax = kNothingToDo;
    return;
  }
  paused_ = true;
  voices_.keys_off();
  r.ax = kDone;
}

void FmDriver::resume(Registers& r) {
  if (!sequencer_.playing() || !paused_) {
    r.ax = kNothingToDo;
    return;
  }
  paused_ = false;
  restart_timer();
  r.ax = kDone;
}

void FmDriver::start_output() {
  output_.start();
  note(FmEvent::Kind::stage_start);
}

void FmDriver::cut_output() {
  output_.cut();
  note(FmEvent::Kind::stage_cut);
}

// No status byte is registered at 0000h:0000h: writing there would hit the
// vector of INT 0.
void FmDriver::write_status(std::uint8_t value) {
  if (status_ == FarAddress{}) return;
  pc_.memory().atomic_byte(status_).store(value, std::memory_order_release);
}

void FmDriver::render(std::int64_t first_sample, std::span<float> out, bool audible) {
  std::lock_guard lock(mutex_);
  const std::int64_t end = first_sample + static_cast<std::int64_t>(out.size());
  std::int64_t pos = first_sample;
  registers_.set_sample(pos);
  auto synthesize_to = [&](std::int64_t until) {
    if (until <= pos) return;
    if (audible && score_ == nullptr) {
      output_.render(out.subspan(static_cast<std::size_t>(pos - first_sample), static_cast<std::size_t>(until - pos)));
    }
    pos = until;
    registers_.set_sample(pos);
  };
  while (sequencer_.playing() && !paused_) {
    const std::int64_t fire_at = std::max(sample_at_tick(next_fire_), pos);
    if (fire_at >= end) break;
    synthesize_to(fire_at);
    sequencer_.tick();
    next_fire_ += divisor_;
  }
  synthesize_to(end);
  rendered_end_ = end;
}

std::unique_ptr<Resident> install_fm_driver(Pc& pc, register_log::OplRegisterLog* log, FmScore* score) {
  const auto segment = pc.dos().memory().allocate(FmDriver::kParagraphs);
  if (!segment) return nullptr;
  return std::make_unique<FmDriver>(pc, *segment, pc.settings().fm_driver_vector, log, score);
}

}  // namespace machine::fmdrv
