#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/export/av_handles.h"
#include "host/export/screen_snapshot.h"

namespace host {

// The screens the video is to show, from the machine's thread to the
// picture encoder's, each converted to the encoder's picture on one of a
// few threads of their own a little ahead of the encoder (a screen's
// colours, the canvas and the change of pixel format take about as long
// as the encoder's own part of the work, and each picture stands alone).
// The encoder takes them in order. The screens waiting hold at most
// `capacity` bytes (the machine waits beyond that); at most `ahead`
// converted pictures wait for the encoder.
class ConvertedPictures {
 public:
  struct Picture {
    std::int64_t frame = 0;
    av::Frame picture;  // none: the end (or, before it, a picture that could not be converted)
    bool end = false;
  };

  ConvertedPictures(int width, int height, AVPixelFormat format, int threads, std::size_t capacity, std::size_t ahead);
  ~ConvertedPictures();
  ConvertedPictures(const ConvertedPictures&) = delete;
  ConvertedPictures& operator=(const ConvertedPictures&) = delete;

  // From frame `frame` on, `screen`, which holds `bytes` of memory of its own.
  void push(std::int64_t frame, std::shared_ptr<const ScreenSnapshot> screen, std::size_t bytes);
  // The video ends before frame `frame`; nothing more is pushed.
  void push_end(std::int64_t frame);
  // The next picture, once converted; nothing after the end.
  std::optional<Picture> pop();

 private:
  struct Job {
    std::int64_t frame = 0;
    std::shared_ptr<const ScreenSnapshot> screen;  // none: the end
    std::size_t bytes = 0;
    bool taken = false;
    bool converted = false;
    av::Frame picture;
  };

  void work();

  const int width_, height_;
  const AVPixelFormat format_;
  const std::size_t capacity_, ahead_;
  std::mutex mutex_;
  std::condition_variable to_convert_, converted_, room_;
  std::deque<std::shared_ptr<Job>> jobs_;  // in order, from the next the encoder takes
  std::size_t bytes_ = 0;
  bool ended_ = false;  // the end has been taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace host
