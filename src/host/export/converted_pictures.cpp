/*
 * Turns queued screens into encoder pictures on worker threads and hands them out in the order
 * they were pushed. Workers each take the first untaken job near the front, while pop waits for
 * the front job alone, so a picture finished early waits its turn. One mutex guards the queue, the
 * byte count and the flags; rendering and conversion run outside it.
 */
#include "host/export/converted_pictures.h"

#include <algorithm>

#include "host/export/picture_converter.h"
#include "host/screen/screen_image.h"

namespace host {

ConvertedPictures::ConvertedPictures(int width, int height, AVPixelFormat format, int threads, std::size_t capacity,
                                     std::size_t ahead)
    : width_(width), height_(height), format_(format), capacity_(capacity), ahead_(std::max<std::size_t>(ahead, 1)) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

ConvertedPictures::~ConvertedPictures() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  to_convert_.notify_all();
  room_.notify_all();
  converted_.notify_all();
  // The threads use the members, so they must end before those are destroyed.
  for (std::thread& t : threads_) t.join();
}

void ConvertedPictures::push(std::int64_t frame, std::shared_ptr<const ScreenSnapshot> screen, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  // A screen heavier than the whole capacity goes in alone.
  room_.wait(lock, [&] { return stopping_ || ended_ || jobs_.empty() || bytes_ + bytes <= capacity_; });
  if (stopping_ || ended_) return;
  auto job = std::make_shared<Job>();
  job->frame = frame;
  job->screen = std::move(screen);
  job->bytes = bytes;
  bytes_ += bytes;
  jobs_.push_back(std::move(job));
  to_convert_.notify_one();
}

void ConvertedPictures::push_end(std::int64_t frame) {
  std::lock_guard lock(mutex_);
  auto job = std::make_shared<Job>();
  job->frame = frame;
  // The end has no screen to render: marked taken, no worker touches it, and marked converted, pop
  // need not wait for one.
  job->taken = job->converted = true;
  jobs_.push_back(std::move(job));
  converted_.notify_all();
}

std::optional<ConvertedPictures::Picture> ConvertedPictures::pop() {
  std::unique_lock lock(mutex_);
  converted_.wait(lock, [&] { return stopping_ || ended_ || (!jobs_.empty() && jobs_.front()->converted); });
  if (stopping_ || ended_) return std::nullopt;
  const std::shared_ptr<Job> job = jobs_.front();
  jobs_.pop_front();
  // A screen's bytes count until its picture is popped, not just until it is converted.
  bytes_ -= job->bytes;
  Picture p;
  p.frame = job->frame;
  p.end = !job->screen;
  p.picture = std::move(job->picture);
  ended_ = p.end;
  room_.notify_all();
  to_convert_.notify_all();  // one more may be converted ahead
  return p;
}

void ConvertedPictures::work() {
  PictureConverter converter(width_, height_, format_);
  RgbImage rendered;
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Job> job;
    to_convert_.wait(lock, [&] {
      if (stopping_) return true;
      // With ahead_ at 3 and jobs 0 and 1 taken, job 2 may start, but job 3 waits until a pop
      // moves it up.
      const std::size_t within = std::min(jobs_.size(), ahead_);
      for (std::size_t i = 0; i < within; ++i) {
        if (!jobs_[i]->taken) {
          job = jobs_[i];
          return true;
        }
      }
      return false;
    });
    if (stopping_) return;
    // Set before unlocking, or another worker could pick the same job.
    job->taken = true;
    lock.unlock();
    render_screen(job->screen->parts(), rendered);
    av::Frame picture(av_frame_alloc());
    if (picture) {
      picture->format = format_;
      picture->width = width_;
      picture->height = height_;
      // A failure leaves the picture null, yet the job still counts as converted below, so pop
      // does not wait on it forever.
      if (av_frame_get_buffer(picture.get(), 0) < 0 || !converter.convert(rendered, *picture)) picture.reset();
    }
    lock.lock();
    job->picture = std::move(picture);
    job->converted = true;
    converted_.notify_all();
  }
}

}  // namespace host
