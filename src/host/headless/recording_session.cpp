#include "host/headless/recording_session.h"

#include <cstdio>

namespace host {

RecordingSession::RecordingSession(const machine::HostFace& machine, const std::filesystem::path& dir,
                                   const ChipThreads& chip)
    : machine_(machine) {
  recorder_.emplace(dir);
  if (!recorder_->ok()) {
    std::fprintf(stderr, "tambrix: not recording: %s\n", recorder_->error().c_str());
    recorder_.reset();
    failed_ = true;
    return;
  }
  if (chip.score != nullptr) {
    parallel_.emplace(*chip.score, machine_.timeline().samples_rendered(), *recorder_, chip.opl, chip.threads);
    machine_.timeline().set_sink(&*parallel_);
  } else {
    machine_.timeline().set_sink(&*recorder_);
  }
}

RecordingSession::~RecordingSession() { finish(); }

void RecordingSession::wait_until(machine::Timeline& timeline, machine::Ticks target) {
  if (recorder_) recorder_->check(machine_.screen(), timeline.now());
  timeline.advance_to(target);
}

void RecordingSession::finish() {
  if (!recorder_) return;
  if (parallel_) parallel_->finish();
  machine_.timeline().set_sink(nullptr);
  parallel_.reset();
  recorder_->finish(machine_.screen(), machine_.timeline().now());
  failed_ = !recorder_->ok();
  recorder_.reset();
}

}  // namespace host
