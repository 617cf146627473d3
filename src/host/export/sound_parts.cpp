#include "host/export/sound_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "host/export/muxer.h"

namespace host {

namespace {
// The sound handed in but not yet encoded, at most: about 3 minutes.
constexpr std::int64_t kMostPending = std::int64_t{1} << 23;
// The open part's thread is told of new frames this many at a time.
constexpr std::size_t kFramesTold = 32;
}  // namespace

struct SoundParts::Part {
  std::int64_t start = 0;
  std::deque<std::vector<float>> frames;  // not yet encoded
  bool closed = false;                    // every frame is in
  bool done = false;                      // encoded to the end
  std::vector<av::Packet> packets;
  AVRational time_base{1, 1};
};

SoundParts::SoundParts(OpenEncoder open, int frame_size, int threads, Muxer& muxer, int index)
    : open_(std::move(open)),
      frame_size_(frame_size),
      muxer_(muxer),
      index_(index),
      lag_frames_(static_cast<std::size_t>((kSilenceAround + frame_size - 1) / frame_size)) {
  open_part_ = std::make_shared<Part>();
  waiting_.push_back(open_part_);
  unwritten_.push_back(open_part_);
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

SoundParts::~SoundParts() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::string SoundParts::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void SoundParts::fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (error_.empty()) error_ = why;
  work_.notify_all();
  progress_.notify_all();
}

bool SoundParts::add(const float* samples, int count) {
  std::vector<float> frame(samples, samples + count);
  const auto last_sound =
      std::find_if(frame.rbegin(), frame.rend(), [](float s) { return std::abs(s) >= kSilenceLevel; });
  const auto trailing_silence = static_cast<std::int64_t>(last_sound - frame.rbegin());
  silent_ = trailing_silence == count ? silent_ + count : trailing_silence;
  received_ += count;
  lag_.push_back(std::move(frame));

  std::unique_lock lock(mutex_);
  if (!error_.empty()) return false;
  if (lag_.size() > lag_frames_) {
    pending_ += static_cast<std::int64_t>(lag_.front().size());
    open_part_->frames.push_back(std::move(lag_.front()));
    lag_.pop_front();
    ++untold_frames_;
  }
  // The frames held back are silent, and so are as many before them: the
  // part ends between the two.
  const std::int64_t cut = received_ - static_cast<std::int64_t>(lag_frames_) * frame_size_;
  if (silent_ >= 2 * kSilenceAround && cut - open_part_->start >= kShortestPart) {
    open_part_->closed = true;
    open_part_ = std::make_shared<Part>();
    open_part_->start = cut;
    waiting_.push_back(open_part_);
    unwritten_.push_back(open_part_);
    untold_frames_ = kFramesTold;
  }
  if (untold_frames_ >= kFramesTold || pending_ > kMostPending) {
    untold_frames_ = 0;
    work_.notify_all();
  }
  progress_.wait(lock, [this] { return pending_ <= kMostPending || !error_.empty(); });
  return error_.empty();
}

bool SoundParts::finish() {
  std::unique_lock lock(mutex_);
  for (std::vector<float>& frame : lag_) {
    pending_ += static_cast<std::int64_t>(frame.size());
    open_part_->frames.push_back(std::move(frame));
  }
  lag_.clear();
  open_part_->closed = true;
  work_.notify_all();
  // Once failed, no thread is left writing when the file is finished.
  progress_.wait(lock, [this] { return !writing_ && (unwritten_.empty() || !error_.empty()); });
  return error_.empty();
}

void SoundParts::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    const std::shared_ptr<Part> part = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    encode(*part);
    lock.lock();
  }
}

// One part on a fresh encoder. Its frames keep their times in the whole
// sound; the packet the encoder makes first, of the silence before the
// part, is the one the part before ended with, and is left out.
void SoundParts::encode(Part& part) {
  std::string why;
  av::CodecContext encoder = open_(why);
  av::Frame frame(av_frame_alloc());
  av::Packet packet(av_packet_alloc());
  if (!encoder || !frame || !packet) return fail(why.empty() ? "out of memory" : why);
  part.time_base = encoder->time_base;
  const bool first = part.start == 0;
  std::int64_t at = part.start;
  auto send = [&](AVFrame* f) {
    int r = avcodec_send_frame(encoder.get(), f);
    while (r >= 0) {
      r = avcodec_receive_packet(encoder.get(), packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) break;
      if (first || packet->pts >= part.start) {
        part.packets.emplace_back(av_packet_alloc());
        if (!part.packets.back()) {
          fail("out of memory");
          return false;
        }
        av_packet_move_ref(part.packets.back().get(), packet.get());
      } else {
        av_packet_unref(packet.get());
      }
    }
    fail("the sound encoder failed: " + av::error_text(r));
    return false;
  };
  for (;;) {
    std::vector<float> samples;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !error_.empty() || !part.frames.empty() || part.closed; });
      if (stopping_ || !error_.empty()) return;
      if (part.frames.empty()) break;
      samples = std::move(part.frames.front());
      part.frames.pop_front();
      pending_ -= static_cast<std::int64_t>(samples.size());
      progress_.notify_all();
    }
    av_frame_unref(frame.get());
    frame->format = encoder->sample_fmt;
    frame->nb_samples = static_cast<int>(samples.size());
    frame->sample_rate = encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0) return fail("out of memory");
    std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(float));
    frame->pts = at;
    at += frame->nb_samples;
    if (!send(frame.get())) return;
  }
  if (!send(nullptr)) return;
  {
    std::lock_guard lock(mutex_);
    part.done = true;
  }
  write_done_parts();
}

// The packets of the first parts that are done, in order, by one thread at
// a time.
void SoundParts::write_done_parts() {
  std::unique_lock lock(mutex_);
  if (writing_) return;
  writing_ = true;
  while (!unwritten_.empty() && unwritten_.front()->done && error_.empty()) {
    const std::shared_ptr<Part> part = unwritten_.front();
    unwritten_.pop_front();
    lock.unlock();
    bool written = true;
    for (av::Packet& p : part->packets) {
      if (written && !muxer_.write(*p, index_, part->time_base)) written = false;
    }
    part->packets.clear();
    if (!written) fail(muxer_.error());
    lock.lock();
  }
  writing_ = false;
  progress_.notify_all();
}

}  // namespace host
