#include "host/headless/recording_session.h"

#include <cstdio>

#include "machine/pc/pc.h"

namespace host {

RecordingSession::RecordingSession(machine::Pc& pc, const std::filesystem::path& dir)
    : pc_(pc), recorder_(std::make_shared<Recorder>(dir)) {
  if (!recorder_->ok()) {
    std::fprintf(stderr, "tambrix: not recording: %s\n", recorder_->error().c_str());
    recorder_.reset();
    return;
  }
  pc_.timeline().set_sink(recorder_.get());
  // The timeline keeps its listeners for good; this one goes quiet once the
  // session is over.
  std::weak_ptr<Recorder> weak = recorder_;
  machine::Vga& vga = pc_.vga();
  pc_.timeline().on_advance([weak, &vga](machine::Ticks now) {
    if (auto r = weak.lock()) r->check(vga, now);
  });
  recorder_->check(vga, pc_.timeline().now());
}

RecordingSession::~RecordingSession() { finish(); }

void RecordingSession::finish() {
  if (!recorder_) return;
  pc_.timeline().set_sink(nullptr);
  recorder_->finish(pc_.vga(), pc_.timeline().now());
  recorder_.reset();
}

}  // namespace host
