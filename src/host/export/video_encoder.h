#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "host/export/av_handles.h"
#include "host/export/converted_pictures.h"
#include "host/export/export_format.h"
#include "host/export/frame_grid.h"
#include "host/export/screen_snapshot.h"
#include "host/screen/screen_image.h"

namespace host {

class Muxer;

// The picture's encoder on a thread of its own. The machine's side only
// says when the screen changes; a screen that stands still is not sent
// again each frame but held: its frame lasts until the next change, on the
// frame grid's times, with the same picture sent again once a second (so
// that a player finds it wherever it starts) and a key frame every few
// seconds of the video.
class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens the encoder before the show starts; false, with the reason.
  // `threads`: how many convert the screens to pictures ahead of it.
  bool open(const Codec& codec, int width, int height, FrameRate rate, bool global_header, int threads,
            std::string& error);
  const AVCodecContext& context() const { return *codec_; }

  // Starts the thread, which writes stream `index` of `muxer`.
  void start(Muxer& muxer, int index);
  // From frame `frame` on, the video shows `screen` (frames only increase),
  // which holds `bytes` of memory of its own.
  void show(std::int64_t frame, std::shared_ptr<const ScreenSnapshot> screen, std::size_t bytes);
  // The video ends before frame `frames`: the last picture is held to
  // there, the encoder emptied and the thread joined.
  void finish(std::int64_t frames);

  bool failed() const { return failed_.load(); }
  const std::string& error() const { return error_; }

 private:
  void run();
  void hold_until(std::int64_t frame);
  void encode(std::int64_t frame);
  bool drain(bool flushing);
  void release_packets(bool flushing);
  void fail(const std::string& why);

  av::CodecContext codec_;
  av::Frame picture_;  // the last one shown
  av::Packet packet_;
  std::unique_ptr<ConvertedPictures> pictures_;
  std::int64_t hold_frames_ = 1, key_frames_ = 1;
  std::int64_t last_encoded_ = -1, next_key_ = 0, end_ = -1;
  bool have_picture_ = false;
  // Frames given to the encoder and packets waiting to learn their length.
  std::set<std::int64_t> encoded_frames_;
  std::deque<av::Packet> waiting_;
  Muxer* muxer_ = nullptr;
  int index_ = -1;
  std::thread thread_;
  std::atomic<bool> failed_{false};
  std::string error_;  // written by the thread before it sets failed_
};

}  // namespace host
