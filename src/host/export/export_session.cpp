/*
 * Paces the machine and feeds both encoders from its calls. Each wait_until may look at the screen
 * before time moves, and look hands the picture on when it differs from the last. finish reads the
 * machine's final time, so it comes after the last wait.
 */
#include "host/export/export_session.h"

#include "host/export/audio_encoder.h"
#include "host/export/export_progress.h"
#include "host/export/video_encoder.h"

namespace host {

ExportSession::ExportSession(const machine::HostFace& machine, FrameGrid grid, VideoEncoder& video, AudioEncoder& audio,
                             ExportProgress& progress)
    : machine_(machine), grid_(grid), video_(video), audio_(audio), progress_(progress) {}

void ExportSession::look(std::int64_t frame) {
  // The version before the picture, as the recorder reads it.
  const std::uint64_t version = machine_.screen().version.load(std::memory_order_acquire);
  if (seen_version_ == version) return;
  seen_version_ = version;
  auto screen = std::make_shared<const ScreenSnapshot>(snapshot_of(machine_.screen(), shown_.get()));
  if (shown_ && shown_->shows_the_same_as(*screen)) return;
  // Measured before shown_ is replaced, else the new picture would count as shared with itself.
  const std::size_t bytes = screen->bytes_beyond(shown_.get());
  shown_ = screen;
  video_.show(frame, std::move(screen), bytes);
}

void ExportSession::wait_until(machine::Timeline& timeline, machine::Ticks target) {
  const std::int64_t first = grid_.first_at_or_after(timeline.now());
  // With frames at 0, 16.7 and 33.4 ms, a wait from 5 to 12 ms gives 1 on both sides and no look;
  // one from 5 to 20 ms gives 1 and 2, so look(1).
  if (first < grid_.first_at_or_after(target)) look(first);
  timeline.advance_to(target);
  progress_.update(machine::ticks_to_seconds(timeline.now()));
  if (!stop_asked_ && (video_.failed() || audio_.failed())) {
    stop_asked_ = true;
    machine_.request_stop(machine::ExitStatus::normal, "export failed");
  }
}

void ExportSession::write(std::span<const float> mono) { audio_.write(mono); }

void ExportSession::finish() {
  frames_ = std::max<std::int64_t>(1, grid_.first_at_or_after(machine_.timeline().now()));
  // No wait covered a frame, yet frame 0 needs a picture.
  if (!shown_) look(0);
  video_.finish(frames_);
  audio_.finish(grid_.seconds_of(frames_));
}

}  // namespace host
