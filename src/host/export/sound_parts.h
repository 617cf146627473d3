#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/export/av_handles.h"

namespace host {

class Muxer;

// The sound's encoding cut into parts where the sound is silent, each part
// encoded by a fresh encoder on one of a few threads and its packets
// written in order. One encoder on one thread spends some 4 s on the
// demo's 9 minutes, and can only start on a song once the chip's part
// before it is rendered: it would finish well after the chip's threads.
//
// For an encoder whose frames are each decoded from themselves and their
// neighbours alone (AAC), a cut in the middle of a silence is not heard:
// every frame that reaches across it holds nothing but the silence, which
// each side's encoder sees as it is (and pads beyond its end as the
// silence continues). The mix rests below -60 dBFS for seconds between
// songs; a cut needs 85 ms of that on each side, and a part at least 20
// seconds of sound. The packets keep the times they would have had from
// one encoder: a part's encoder starts with a packet of what lies just
// before the part, which the part before has already given, and that
// packet is left out.
//
// Frames come in order, `frame_size` samples of planar float mono each
// (the last may be shorter), on the caller's thread. At most about 3
// minutes of sound waits for the threads; past that the caller waits.
class SoundParts {
 public:
  // Opens a fresh encoder like the one the stream was made for.
  using OpenEncoder = std::function<av::CodecContext(std::string& error)>;

  // What counts as silence: below -60 dBFS, where the mix rests between
  // songs (the chip's last whispers, the card's output stage settling).
  static constexpr float kSilenceLevel = 1e-3f;
  // Silent samples that must lie on each side of a cut.
  static constexpr std::int64_t kSilenceAround = 4096;
  // The shortest part worth a thread of its own: about 20 seconds.
  static constexpr std::int64_t kShortestPart = 20 * 48'000;

  SoundParts(OpenEncoder open, int frame_size, int threads, Muxer& muxer, int index);
  ~SoundParts();
  SoundParts(const SoundParts&) = delete;
  SoundParts& operator=(const SoundParts&) = delete;

  // The next frame's samples; false once encoding has failed.
  bool add(const float* samples, int count);
  // No more frames: the last part encoded and every packet written.
  bool finish();

  std::string error() const;

 private:
  struct Part;

  void close_part(std::int64_t end);
  void work();
  void encode(Part& part);
  void write_done_parts();
  void fail(const std::string& why);

  OpenEncoder open_;
  const int frame_size_;
  Muxer& muxer_;
  const int index_;
  // Frames held back until it is known whether a cut comes before them.
  const std::size_t lag_frames_;

  // The caller's.
  std::deque<std::vector<float>> lag_;
  std::int64_t received_ = 0;  // samples, from the sound's first
  std::int64_t silent_ = 0;    // the silent samples that end what has come

  mutable std::mutex mutex_;
  std::condition_variable work_;      // for the threads: a part or frames to encode
  std::condition_variable progress_;  // for the caller: frames taken, parts written, a failure
  std::shared_ptr<Part> open_part_;
  std::size_t untold_frames_ = 0;                // given to the open part since its thread was last told
  std::int64_t pending_ = 0;                     // samples handed in, not yet taken by a thread
  std::deque<std::shared_ptr<Part>> waiting_;    // for a thread
  std::deque<std::shared_ptr<Part>> unwritten_;  // in order
  bool writing_ = false;
  bool stopping_ = false;
  std::string error_;
  std::vector<std::thread> threads_;
};

}  // namespace host
