#include "host/headless/recording_session.h"

#include <cstdio>

#include "machine/pc/pc.h"

namespace host {

RecordingSession::RecordingSession(machine::Pc& pc, const std::filesystem::path& dir, const ChipThreads& chip)
    : pc_(pc) {
  recorder_.emplace(dir);
  if (!recorder_->ok()) {
    std::fprintf(stderr, "tambrix: not recording: %s\n", recorder_->error().c_str());
    recorder_.reset();
    failed_ = true;
    return;
  }
  if (chip.score != nullptr) {
    parallel_.emplace(*chip.score, pc_.timeline().samples_rendered(), *recorder_, chip.opl, chip.threads);
    pc_.timeline().set_sink(&*parallel_);
  } else {
    pc_.timeline().set_sink(&*recorder_);
  }
}

RecordingSession::~RecordingSession() { finish(); }

void RecordingSession::wait_until(machine::Timeline& timeline, machine::Ticks target) {
  if (recorder_) recorder_->check(pc_.vga(), timeline.now());
  timeline.advance_to(target);
}

void RecordingSession::finish() {
  if (!recorder_) return;
  if (parallel_) parallel_->finish();
  pc_.timeline().set_sink(nullptr);
  parallel_.reset();
  recorder_->finish(pc_.vga(), pc_.timeline().now());
  failed_ = !recorder_->ok();
  recorder_.reset();
}

}  // namespace host
