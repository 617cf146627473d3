/*
 * Takes the mono mix on the caller's thread, gathers it into chunks and passes them through a
 * bounded queue to a thread that resamples, encodes and hands packets to the muxer. Between
 * resampler and encoder sits a FIFO, which turns the resampler's uneven output into frames of the
 * encoder's size. Those frames go either to the one encoder in codec_ or to parts_, which encodes
 * pieces of the sound in parallel. The calls must come in the order open, start, write, finish.
 */
#include "host/export/audio_encoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "host/export/muxer.h"

namespace host {

namespace {

// About 0.1 s of the mix a chunk, and up to about 40 s of it waiting for the
// encoder before the machine waits.
constexpr std::size_t kChunkSamples = 4096;
constexpr std::size_t kQueuedChunks = 512;

// The encoder's sample format: float where it takes it, else 16 bits.
AVSampleFormat sample_format_for(const AVCodec& codec) {
  // A codec that lists no formats is given planar float. Otherwise the outer loop sets the
  // preference, whatever order the codec lists its formats in.
  if (codec.sample_fmts == nullptr) return AV_SAMPLE_FMT_FLTP;
  for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16}) {
    for (const AVSampleFormat* f = codec.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
      if (*f == wanted) return wanted;
    }
  }
  return codec.sample_fmts[0];
}

}  // namespace

AudioEncoder::AudioEncoder() : chunks_(kQueuedChunks) { chunk_.reserve(kChunkSamples); }

AudioEncoder::~AudioEncoder() {
  // A std::thread still joinable when destroyed ends the program. After an earlier finish this
  // call returns at once.
  finish(0);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
}

// Builds a fresh context from the stored settings on each call, so that codec_ and the encoders of
// parts_ are set up alike. An empty result means failure, with the reason in error.
av::CodecContext AudioEncoder::open_encoder(std::string& error) const {
  const std::string encoder = settings_->encoder;
  const AVCodec* codec = avcodec_find_encoder_by_name(settings_->encoder);
  // An unknown encoder and a failed allocation both leave the context empty, so one check covers
  // them.
  av::CodecContext context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
  if (!context) {
    error = "no " + encoder + " encoder";
    return context;
  }
  AVCodecContext& c = *context;
  c.sample_rate = kRate;
  av_channel_layout_default(&c.ch_layout, 1);
  c.sample_fmt = sample_format_for(*codec);
  c.bit_rate = settings_->bit_rate;
  // One tick is one sample, so a frame's pts is simply a sample count.
  c.time_base = {1, kRate};
  // This flag and the private options must be set before avcodec_open2 to take effect.
  if (global_header_) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  set_av_options(c.priv_data, settings_->options);
  const int r = avcodec_open2(&c, codec, nullptr);
  if (r < 0) {
    error = "cannot open the " + encoder + " encoder: " + av::error_text(r);
    context.reset();
  }
  return context;
}

bool AudioEncoder::open(const Codec& settings, int mix_rate, bool global_header, int threads, std::string& error) {
  // Only the address is kept: the settings must outlive the encoder, since start and the parts'
  // encoders read them later.
  settings_ = &settings;
  global_header_ = global_header;
  threads_ = std::max(threads, 1);
  codec_ = open_encoder(error);
  if (!codec_) return false;
  const AVCodec* codec = codec_->codec;
  AVCodecContext& c = *codec_;
  int r = 0;
  // Every frame but the last has the encoder's own size; one that takes any
  // size gets about 0.1 s.
  frame_size_ =
      (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || c.frame_size <= 0 ? 4096 : c.frame_size;
  SwrContext* swr = nullptr;
  AVChannelLayout mono;
  av_channel_layout_default(&mono, 1);
  r = swr_alloc_set_opts2(&swr, &c.ch_layout, c.sample_fmt, kRate, &mono, AV_SAMPLE_FMT_FLT, mix_rate, 0, nullptr);
  // Handed over before the checks, so that a resampler that fails to start is freed too.
  resampler_.reset(swr);
  if (r < 0 || (r = swr_init(swr)) < 0) {
    error = "cannot resample the sound: " + av::error_text(r);
    return false;
  }
  // Four frames are only the starting size; av_audio_fifo_write enlarges the FIFO when more comes
  // in.
  fifo_ = av_audio_fifo_alloc(c.sample_fmt, 1, frame_size_ * 4);
  frame_.reset(av_frame_alloc());
  if (fifo_ == nullptr || !frame_) {
    error = "out of memory";
    return false;
  }
  return true;
}

void AudioEncoder::start(Muxer& muxer, int index) {
  muxer_ = &muxer;
  index_ = index;
  // The parts' encoders are fresh ones like codec_, which stands for them
  // in the file's header.
  if (threads_ > 1 && settings_->cuts_in_silence && codec_->sample_fmt == AV_SAMPLE_FMT_FLTP) {
    // Made before the thread starts, because run() looks at parts_ to choose its path. The parts
    // take plain floats, which is why the condition asks for planar float: with one channel, that
    // is a single float array.
    parts_.emplace([this](std::string& error) { return open_encoder(error); }, frame_size_, threads_, muxer, index);
  }
  thread_ = std::thread([this] { run(); });
}

void AudioEncoder::write(std::span<const float> mono) {
  while (!mono.empty()) {
    // With 3000 samples gathered and 2000 coming in, 1096 fill the chunk and are sent off, and 904
    // begin the next.
    const std::size_t n = std::min(mono.size(), kChunkSamples - chunk_.size());
    chunk_.insert(chunk_.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(n));
    mono = mono.subspan(n);
    if (chunk_.size() == kChunkSamples) {
      chunks_.push(std::move(chunk_));
      chunk_ = {};
      chunk_.reserve(kChunkSamples);
    }
  }
}

void AudioEncoder::finish(double seconds) {
  if (!thread_.joinable()) return;
  // Stored before the queue is closed, since run() reads it once the queue has run dry. 2.5 s
  // become 120,000 samples.
  length_.store(std::llround(seconds * kRate));
  if (!chunk_.empty()) chunks_.push(std::move(chunk_));
  chunk_ = {};
  chunks_.close();
  thread_.join();
}

// Called on the encoder's thread only. The text is written before the flag is set, so a thread
// that sees failed() as true can read error(); later failures leave the first reason in place.
void AudioEncoder::fail(const std::string& why) {
  if (failed_.load()) return;
  error_ = why;
  failed_.store(true);
}

void AudioEncoder::run() {
  while (auto chunk = chunks_.pop()) {
    if (failed_.load()) continue;  // keeps taking, so the machine never waits on a dead encoder
    if (resample(chunk->data(), static_cast<int>(chunk->size()))) encode_from_fifo(false);
  }
  if (failed_.load()) return;
  // What the resampler still holds, then the sound cut or padded to the
  // picture's length.
  if (!resample(nullptr, 0)) return;
  const std::int64_t wanted = length_.load();
  // Counts what has left the FIFO plus what is still in it. With 120,000 wanted, 118,784 taken out
  // and 716 waiting, have is 119,500 and 500 samples of silence are added.
  const std::int64_t have = samples_out_ + av_audio_fifo_size(fifo_);
  if (have > wanted) {
    av_audio_fifo_drain(fifo_, static_cast<int>(std::min<std::int64_t>(have - wanted, av_audio_fifo_size(fifo_))));
  } else if (have < wanted) {
    const auto pad = static_cast<int>(wanted - have);
    av::Frame silence(av_frame_alloc());
    silence->format = codec_->sample_fmt;
    silence->nb_samples = pad;
    av_channel_layout_copy(&silence->ch_layout, &codec_->ch_layout);
    if (av_frame_get_buffer(silence.get(), 0) < 0) return fail("out of memory");
    av_samples_set_silence(silence->data, 0, pad, 1, codec_->sample_fmt);
    av_audio_fifo_write(fifo_, reinterpret_cast<void**>(silence->data), pad);
  }
  if (!encode_from_fifo(true)) return;
  if (!parts_) {
    // A null frame tells the encoder that no more input comes, so it gives out the packets it
    // still holds back.
    send(nullptr);
  } else if (!parts_->finish()) {
    fail(parts_->error());
  }
}

bool AudioEncoder::resample(const float* in, int count) {
  // An upper bound that includes samples the resampler still holds from earlier calls; the real
  // number is what swr_convert returns.
  const int room = swr_get_out_samples(resampler_.get(), count);
  if (room <= 0) return true;
  av::Frame out(av_frame_alloc());
  out->format = codec_->sample_fmt;
  out->nb_samples = room;
  av_channel_layout_copy(&out->ch_layout, &codec_->ch_layout);
  if (av_frame_get_buffer(out.get(), 0) < 0) {
    fail("out of memory");
    return false;
  }
  const auto* source = reinterpret_cast<const std::uint8_t*>(in);
  // A null input makes the resampler give out its delayed tail, which run() asks for after the
  // last chunk.
  const int made = swr_convert(resampler_.get(), out->data, room, in != nullptr ? &source : nullptr, count);
  if (made < 0) {
    fail("cannot resample the sound: " + av::error_text(made));
    return false;
  }
  if (made > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out->data), made) < made) {
    fail("out of memory");
    return false;
  }
  return true;
}

// Takes whole frames only, unless last is set. With a frame size of 1024 and 2500 samples waiting,
// two frames go out and 452 samples stay for the next call; with last they form a third, short
// frame.
bool AudioEncoder::encode_from_fifo(bool last) {
  while (av_audio_fifo_size(fifo_) >= frame_size_ || (last && av_audio_fifo_size(fifo_) > 0)) {
    const int n = std::min(frame_size_, av_audio_fifo_size(fifo_));
    if (parts_) {
      part_frame_.resize(static_cast<std::size_t>(n));
      void* planes[1] = {part_frame_.data()};
      av_audio_fifo_read(fifo_, planes, n);
      samples_out_ += n;
      if (!parts_->add(part_frame_.data(), n)) {
        fail(parts_->error());
        return false;
      }
      continue;
    }
    // The encoder may still hold a reference to the previous buffer, so each frame gets a new one.
    // Format, sample count and layout must be set before av_frame_get_buffer, which sizes the
    // buffer from them.
    av_frame_unref(frame_.get());
    frame_->format = codec_->sample_fmt;
    frame_->nb_samples = n;
    frame_->sample_rate = kRate;
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    if (av_frame_get_buffer(frame_.get(), 0) < 0) {
      fail("out of memory");
      return false;
    }
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), n);
    // Taken before the counter moves on, so it is the position of the frame's first sample: 0,
    // 1024, 2048 for frames of 1024.
    frame_->pts = samples_out_;
    samples_out_ += n;
    if (!send(frame_.get())) return false;
  }
  return true;
}

bool AudioEncoder::send(AVFrame* frame) {
  int r = avcodec_send_frame(codec_.get(), frame);
  if (r < 0) {
    fail("the sound encoder failed: " + av::error_text(r));
    return false;
  }
  av::Packet p(av_packet_alloc());
  for (;;) {
    r = avcodec_receive_packet(codec_.get(), p.get());
    // EAGAIN means the encoder wants more input, EOF that it is emptied after the null frame.
    // Fetching packets until then leaves it ready to accept the next frame.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      fail("the sound encoder failed: " + av::error_text(r));
      return false;
    }
    if (!muxer_->write(*p, index_, codec_->time_base)) {
      fail(muxer_->error());
      return false;
    }
    av_packet_unref(p.get());
  }
}

}  // namespace host
