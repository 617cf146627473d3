#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "host/export/frame_grid.h"
#include "host/export/screen_snapshot.h"
#include "machine/host_face.h"

namespace host {

class AudioEncoder;
class ExportProgress;
class VideoEncoder;

// The export's side on the machine's thread. It paces the machine as the
// headless host does (every wait advances machine time at once) and, before
// each wait, looks at the screen if a frame of the video falls in the time
// that passes: all of those frames show the screen as it stands, since
// nothing changes it until the wait is over. A snapshot of the screen goes
// to the video's encoder only when it shows something else than the last
// one; the mix goes to the sound's encoder as it is rendered. Neither
// encoder is waited for unless it falls far behind.
class ExportSession : public machine::Pacer, public machine::SoundSink {
 public:
  ExportSession(const machine::HostFace& machine, FrameGrid grid, VideoEncoder& video, AudioEncoder& audio,
                ExportProgress& progress);

  void wait_until(machine::Timeline& timeline, machine::Ticks target) override;
  void write(std::span<const float> mono) override;

  // The machine has ended: the video ends with its time (at least one frame
  // long, on a frame's end), the sound with the picture, and both encoders
  // finish.
  void finish();
  // How long the video is, in frames (after finish()).
  std::int64_t frames() const { return frames_; }

 private:
  void look(std::int64_t frame);

  machine::HostFace machine_;
  FrameGrid grid_;
  VideoEncoder& video_;
  AudioEncoder& audio_;
  ExportProgress& progress_;
  std::optional<std::uint64_t> seen_version_;
  std::shared_ptr<const ScreenSnapshot> shown_;
  std::int64_t frames_ = 0;
  bool stop_asked_ = false;
};

}  // namespace host
