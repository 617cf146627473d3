#include "machine/pc/pc.h"

#include "machine/pc/bios.h"

namespace machine {

Pc::Pc(Settings settings)
    : settings_(std::move(settings)), memory_(std::make_unique<Memory>()), trace_([this] { return timeline_.now(); }) {
  console_ = std::make_unique<Console>(*this);
  timeline_.on_advance([this](Ticks now) { keyboard_.deliver_due(now); });
  timeline_.on_wait_done([this] { check_end_conditions(); });
  power_on();
}

// What the constructor and a reset both do, on a machine whose memory is all
// zero and whose clock stands at 0.
void Pc::power_on() {
  dos_ = std::make_unique<Dos>(*this, kFirstFreeSegment);
  vga_.power_on();

  // Every vector starts at the BIOS's IRET; then the services move in.
  const FarAddress iret{kRomSegment, kIretOffset};
  for (int n = 0; n < 256; ++n) set_vector(static_cast<std::uint8_t>(n), iret);
  set_vector(0x10, place_rom_routine([this](Registers& r) { bios::video(*this, r); }));
  set_vector(0x16, place_rom_routine([this](Registers& r) { bios::keyboard(*this, r); }));
  FarAddress dos_entry{kDosSegment, 0x0100};
  place_routine(dos_entry, [this](Registers& r) { dos_->int21(r); });
  set_vector(0x21, dos_entry);
  // DOS's own multiplex handler answers nothing it does not know.
  FarAddress multiplex{kDosSegment, 0x0200};
  place_routine(multiplex, [](Registers&) {});
  set_vector(0x2F, multiplex);

  keyboard_.deliver_due(0);
}

void Pc::reset() {
  dos_.reset();  // closes what the program left open
  memory_->clear();
  timeline_.rewind();
  trace_.clear_kept();
  keyboard_.clear();
  const bool echo = console_->echo();
  console_ = std::make_unique<Console>(*this);
  console_->set_echo(echo);
  routines_.clear();
  by_vector_.fill({0, nullptr});
  next_rom_offset_ = kFirstRomOffset;
  interrupts_enabled_ = true;
  time_limit_ = -1;
  ended_ = false;
  end_status_ = ExitStatus::normal;
  end_reason_ = kNormalEnd;
  {
    std::lock_guard lock(stop_mutex_);
    stop_requested_.store(false, std::memory_order_release);
    stop_status_ = ExitStatus::normal;
    stop_reason_.clear();
  }
  power_on();
  vga_.changed();  // a host that watches the screen takes it anew
}

Pc::~Pc() = default;

void Pc::place_routine(FarAddress at, Routine routine) { routines_[at.linear()] = std::move(routine); }

FarAddress Pc::place_rom_routine(Routine routine) {
  const FarAddress at{kRomSegment, next_rom_offset_};
  next_rom_offset_ = static_cast<std::uint16_t>(next_rom_offset_ + 0x10);
  place_routine(at, std::move(routine));
  return at;
}

bool Pc::has_routine(FarAddress at) const { return routines_.contains(at.linear()); }

FarAddress Pc::vector(std::uint8_t n) const {
  const FarAddress slot{0, static_cast<std::uint16_t>(n * 4)};
  return {memory_->read16(slot.plus(2)), memory_->read16(slot)};
}

void Pc::set_vector(std::uint8_t n, FarAddress handler) {
  const FarAddress slot{0, static_cast<std::uint16_t>(n * 4)};
  memory_->write16(slot, handler.offset);
  memory_->write16(slot.plus(2), handler.segment);
}

void Pc::interrupt(std::uint8_t n, Registers& regs) {
  const std::uint32_t at = vector(n).linear();
  auto& [cached_at, routine] = by_vector_[n];
  if (routine == nullptr || cached_at != at) {
    const auto it = routines_.find(at);
    if (it == routines_.end()) return;
    cached_at = at;
    routine = &it->second;
  }
  // The handler runs with the caller's flags; INT clears IF while it runs
  // and IRET brings the caller's flags back, less what the handler reports
  // in carry and zero.
  const bool was_enabled = interrupts_enabled_;
  (*routine)(regs);
  interrupts_enabled_ = was_enabled;
}

void Pc::far_call(FarAddress target, Registers& regs) {
  const auto it = routines_.find(target.linear());
  if (it == routines_.end()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "far call to %04X:%04X, where no code is", target.segment, target.offset);
    throw MachineFault(buf);
  }
  it->second(regs);
}

std::uint16_t Pc::flags() const {
  return static_cast<std::uint16_t>(0x0002 | (interrupts_enabled_ ? Registers::kInterrupt : 0));
}

void Pc::set_flags(std::uint16_t flags) { interrupts_enabled_ = (flags & Registers::kInterrupt) != 0; }

void Pc::wait_vertical_retrace() { timeline_.wait_until(vga_.next_retrace_after(timeline_.now())); }

void Pc::set_end_kind(ExitStatus status, std::string reason) {
  end_status_ = status;
  end_reason_ = std::move(reason);
}

void Pc::end_from_dos(std::uint8_t code) {
  (void)code;  // the show's own exit code is always 0; the kind decides the status
  end(end_status_, end_reason_);
}

void Pc::end(ExitStatus status, const std::string& reason) {
  if (!ended_) {
    ended_ = true;
    trace_.event("exit", {Trace::number("status", static_cast<int>(status)), Trace::text("reason", reason)});
    dos_->close_all();
  }
  throw MachineEnd(status, reason);
}

void Pc::request_stop(ExitStatus status, std::string reason) {
  {
    std::lock_guard lock(stop_mutex_);
    if (stop_requested_.load(std::memory_order_relaxed)) return;
    stop_status_ = status;
    stop_reason_ = std::move(reason);
    stop_requested_.store(true, std::memory_order_release);
  }
  // Outside the stop lock: a pacer's wait asks stop_requested() while it
  // holds the timeline's wait lock.
  timeline_.notify();
}

bool Pc::stop_requested() const { return stop_requested_.load(std::memory_order_acquire); }

void Pc::check_end_conditions() {
  if (stop_requested_.load(std::memory_order_acquire)) {
    std::unique_lock lock(stop_mutex_);
    const ExitStatus s = stop_status_;
    const std::string reason = stop_reason_;
    lock.unlock();
    end(s, reason);
  }
  if (time_limit_ >= 0 && timeline_.now() >= time_limit_) end(ExitStatus::time_limit, "time limit");
}

}  // namespace machine
