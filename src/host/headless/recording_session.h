#pragma once

#include <filesystem>
#include <optional>

#include "host/host.h"
#include "host/parallel_sound.h"
#include "host/record/recorder.h"
#include "machine/host_face.h"

namespace host {

// --record for a host that advances machine time at once. It paces the
// machine itself: the screen is looked at as each wait begins, so a frame
// bears the machine time at which the program made it; the mix goes to the
// WAV as it is rendered; one last look when the machine ends.
class RecordingSession : public machine::Pacer {
 public:
  // Records nothing when the folder cannot be made (said on standard error).
  // With a score in `chip`, the FM chip's sound is rendered on threads of
  // its own (ParallelSound).
  RecordingSession(const machine::HostFace& machine, const std::filesystem::path& dir, const ChipThreads& chip = {});
  ~RecordingSession() override;
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  void wait_until(machine::Timeline& timeline, machine::Ticks target) override;
  void finish();
  // Whether the recording asked for could not be made whole.
  bool failed() const { return failed_; }

 private:
  machine::HostFace machine_;
  std::optional<Recorder> recorder_;
  std::optional<ParallelSound> parallel_;
  bool failed_ = false;
};

}  // namespace host
