#pragma once

#include <filesystem>
#include <memory>

#include "host/headless/recorder.h"

namespace machine {
class Pc;
}

namespace host {

// Hooks a recorder into a machine whose time the host advances itself: the
// mix goes to the WAV, the screen is looked at after every advance and once
// at the end. Unhooks when it goes.
class RecordingSession {
 public:
  // Nothing is recorded when the folder cannot be made (said on standard error).
  RecordingSession(machine::Pc& pc, const std::filesystem::path& dir);
  ~RecordingSession();
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  void finish();

 private:
  machine::Pc& pc_;
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace host
