#include "host/export/video_encoder.h"

#include <algorithm>

#include "host/export/muxer.h"

namespace host {

namespace {

// The memory that screens waiting for the encoder may hold: a fade's
// pictures share one frame buffer, so thousands of them fit; the machine
// waits only when the encoder is this far behind.
constexpr std::size_t kQueuedBytes = 64u << 20;
// A standing picture is sent again this often, and a key frame made at
// least this often, in seconds of video. Each key frame of a detailed
// picture costs some 60 KB; the picture already comes whole with every
// new song.
constexpr double kHoldSeconds = 1;
constexpr double kKeyFrameSeconds = 30;
// Converting a screen takes about as long as the encoder's own part of the
// work on its thread: a few threads keep well ahead.
constexpr int kMostConverters = 4;
constexpr int kMostEncoderThreads = 32;

}  // namespace

VideoEncoder::VideoEncoder() : packet_(av_packet_alloc()) {}

VideoEncoder::~VideoEncoder() {
  if (thread_.joinable()) finish(0);
}

bool VideoEncoder::open(const Codec& settings, int width, int height, FrameRate rate, bool global_header, int threads,
                        std::string& error) {
  const std::string encoder = settings.encoder;
  const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder);
  codec_.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
  if (!codec_ || !packet_) {
    error = "no " + encoder + " encoder";
    return false;
  }
  AVCodecContext& c = *codec_;
  c.width = width;
  c.height = height;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = {rate.den, rate.num};
  c.framerate = {rate.num, rate.den};
  c.sample_aspect_ratio = {1, 1};
  c.colorspace = AVCOL_SPC_SMPTE170M;
  c.color_range = AVCOL_RANGE_MPEG;
  const FrameGrid grid(rate);
  hold_frames_ = grid.frames_in(kHoldSeconds);
  key_frames_ = grid.frames_in(kKeyFrameSeconds);
  c.gop_size = static_cast<int>(key_frames_);
  if (settings.threads_per_vga > 0) {
    const int vgas = std::max(1, width * height / (machine::Vga::kWidth * machine::Vga::kHeight));
    c.thread_count = std::min(settings.threads_per_vga * vgas, kMostEncoderThreads);
  } else {
    c.thread_count = 0;
  }
  if (global_header) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  c.bit_rate = settings.bit_rate;
  set_av_options(c.priv_data, settings.options);
  const int r = avcodec_open2(&c, codec, nullptr);
  if (r < 0) {
    error = "cannot open the " + encoder + " encoder: " + av::error_text(r);
    return false;
  }
  const int converters = std::clamp(threads, 1, kMostConverters);
  pictures_ = std::make_unique<ConvertedPictures>(width, height, c.pix_fmt, converters, kQueuedBytes,
                                                  static_cast<std::size_t>(2 * converters));
  return true;
}

void VideoEncoder::start(Muxer& muxer, int index) {
  muxer_ = &muxer;
  index_ = index;
  thread_ = std::thread([this] { run(); });
}

void VideoEncoder::show(std::int64_t frame, std::shared_ptr<const ScreenSnapshot> screen, std::size_t bytes) {
  if (pictures_) pictures_->push(frame, std::move(screen), bytes);
}

void VideoEncoder::finish(std::int64_t frames) {
  if (!thread_.joinable()) return;
  pictures_->push_end(frames);
  thread_.join();
}

void VideoEncoder::fail(const std::string& why) {
  if (failed_.load()) return;
  error_ = why;
  failed_.store(true);
}

void VideoEncoder::run() {
  while (auto change = pictures_->pop()) {
    if (failed_.load()) continue;  // keeps taking, so the machine never waits on a dead encoder
    if (change->end) {
      end_ = std::max(change->frame, last_encoded_ + 1);
      if (have_picture_) {
        hold_until(end_);
        // The last frame of the video, so that the held picture lasts to the end.
        if (last_encoded_ < end_ - 1) encode(end_ - 1);
      }
      if (!failed_.load()) {
        avcodec_send_frame(codec_.get(), nullptr);
        drain(true);
      }
      continue;
    }
    if (change->frame <= last_encoded_) continue;
    hold_until(change->frame);
    if (!change->picture) {
      fail("cannot convert a picture for the encoder");
      continue;
    }
    picture_ = std::move(change->picture);
    have_picture_ = true;
    encode(change->frame);
  }
}

void VideoEncoder::hold_until(std::int64_t frame) {
  if (!have_picture_) return;
  while (!failed_.load() && last_encoded_ + hold_frames_ < frame) encode(last_encoded_ + hold_frames_);
}

void VideoEncoder::encode(std::int64_t frame) {
  picture_->pts = frame;
  const bool key = frame >= next_key_;
  picture_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (key) next_key_ = frame + key_frames_;
  const int r = avcodec_send_frame(codec_.get(), picture_.get());
  if (r < 0) {
    fail("the picture encoder failed: " + av::error_text(r));
    return;
  }
  encoded_frames_.insert(frame);
  last_encoded_ = frame;
  drain(false);
}

bool VideoEncoder::drain(bool flushing) {
  for (;;) {
    av::Packet p(av_packet_alloc());
    if (!p) {
      fail("out of memory");
      return false;
    }
    const int r = avcodec_receive_packet(codec_.get(), p.get());
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      fail("the picture encoder failed: " + av::error_text(r));
      return false;
    }
    waiting_.push_back(std::move(p));
  }
  release_packets(flushing);
  return !failed_.load();
}

// A packet goes to the muxer once its frame's length is known: up to the
// next frame given to the encoder, or for the last one to the video's end.
void VideoEncoder::release_packets(bool flushing) {
  while (!waiting_.empty()) {
    AVPacket& p = *waiting_.front();
    const auto next = encoded_frames_.upper_bound(p.pts);
    if (next != encoded_frames_.end()) {
      p.duration = *next - p.pts;
    } else if (flushing) {
      p.duration = std::max<std::int64_t>(1, end_ - p.pts);
    } else {
      return;
    }
    if (!muxer_->write(p, index_, codec_->time_base)) {
      fail(muxer_->error());
      waiting_.clear();
      return;
    }
    waiting_.pop_front();
  }
}

}  // namespace host
