/*
 * Decodes a whole video file in one pass and gathers what tests measure: stream facts, a time and
 * brightness for each picture, RGB copies at the asked times, and the sound as one run of floats.
 * read_video opens both decoders, then feeds each packet to the decoder of its stream and takes
 * out the finished frames at once. Two things carry over from frame to frame: the picture held on
 * the screen, and the count of early samples still to drop. psnr then compares two RGB pictures.
 */
#include "support/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace testing_support {

namespace {

// Closes the file on each way out of read_video, the early error returns included. Codec does the
// same for a decoder.
struct Input {
  AVFormatContext* format = nullptr;
  ~Input() { avformat_close_input(&format); }
};
struct Codec {
  AVCodecContext* context = nullptr;
  ~Codec() { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// The context belongs to `codec` as soon as it is allocated, so a failure in a later step leaves
// nothing for the caller to free.
bool open_decoder(AVStream* stream, Codec& codec) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (decoder == nullptr) return false;
  codec.context = avcodec_alloc_context3(decoder);
  return codec.context != nullptr && avcodec_parameters_to_context(codec.context, stream->codecpar) >= 0 &&
         avcodec_open2(codec.context, decoder, nullptr) >= 0;
}

double seconds(std::int64_t ts, AVRational base) { return static_cast<double>(ts) * av_q2d(base); }

RgbPicture to_rgb(const AVFrame& f) {
  RgbPicture p;
  p.width = f.width;
  p.height = f.height;
  p.rgb.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 3);
  SwsContext* sws = sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width, f.height,
                                   AV_PIX_FMT_RGB24, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  // The BT.601 matrix is used whatever the frame says of its colours. Input range follows the
  // frame (1 is full, 0 is 16 to 235) and the output is full range. The last three values are
  // brightness 0 and contrast and saturation of 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(sws, bt601, f.color_range == AVCOL_RANGE_JPEG ? 1 : 0, bt601, 1, 0, 1 << 16, 1 << 16);
  std::uint8_t* planes[1] = {p.rgb.data()};
  const int strides[1] = {f.width * 3};
  sws_scale(sws, f.data, f.linesize, 0, f.height, planes, strides);
  sws_freeContext(sws);
  return p;
}

double mean_luma(const AVFrame& f) {
  double sum = 0;
  for (int y = 0; y < f.height; ++y) {
    // Rows are linesize bytes apart, which can be more than the width because of padding, so the
    // plane can't be read as one run.
    const std::uint8_t* row = f.data[0] + static_cast<std::ptrdiff_t>(y) * f.linesize[0];
    for (int x = 0; x < f.width; ++x) sum += row[x];
  }
  return sum / (static_cast<double>(f.width) * f.height);
}

// The largest mean difference of Y over 16x16 blocks between two pictures.
double largest_block_change(const AVFrame& a, const AVFrame& b) {
  // Only whole blocks count: at a height of 1080, 67 blocks cover 1072 rows and the last 8 are not
  // compared. A block's sum is at most 256 * 255 = 65280, well within an int. Both pictures must
  // have the same size, which the caller checks.
  constexpr int kBlock = 16;
  double largest = 0;
  for (int by = 0; by + kBlock <= a.height; by += kBlock) {
    for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
      int sum = 0;
      for (int y = by; y < by + kBlock; ++y) {
        const std::uint8_t* ra = a.data[0] + static_cast<std::ptrdiff_t>(y) * a.linesize[0];
        const std::uint8_t* rb = b.data[0] + static_cast<std::ptrdiff_t>(y) * b.linesize[0];
        for (int x = bx; x < bx + kBlock; ++x) sum += std::abs(ra[x] - rb[x]);
      }
      largest = std::max(largest, static_cast<double>(sum) / (kBlock * kBlock));
    }
  }
  return largest;
}

}  // namespace

std::optional<DecodedVideo> read_video(const std::filesystem::path& file, const std::vector<double>& show_at,
                                       std::string& error) {
  Input in;
  if (avformat_open_input(&in.format, file.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(in.format, nullptr) < 0) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  const int vi = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int ai = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  Codec video, audio;
  if (vi < 0 || ai < 0 || !open_decoder(in.format->streams[vi], video) ||
      !open_decoder(in.format->streams[ai], audio)) {
    error = file.string() + " lacks a picture or a sound stream that can be decoded";
    return std::nullopt;
  }
  DecodedVideo out;
  out.container = in.format->iformat->name;
  out.video_codec = avcodec_get_name(in.format->streams[vi]->codecpar->codec_id);
  out.audio_codec = avcodec_get_name(in.format->streams[ai]->codecpar->codec_id);
  out.width = video.context->width;
  out.height = video.context->height;
  out.rate_num = in.format->streams[vi]->r_frame_rate.num;
  out.rate_den = in.format->streams[vi]->r_frame_rate.den;
  // The container counts in units of AV_TIME_BASE, a millionth of a second; an unknown duration is
  // negative and becomes 0.
  out.duration = in.format->duration > 0 ? static_cast<double>(in.format->duration) / AV_TIME_BASE : 0;
  out.audio_rate = audio.context->sample_rate;
  out.audio_channels = audio.context->ch_layout.nb_channels;
  out.shown.resize(show_at.size());
  for (unsigned i = 0; i < in.format->nb_chapters; ++i) {
    const AVChapter* c = in.format->chapters[i];
    const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
    out.chapters.push_back({static_cast<double>(c->start) * av_q2d(c->time_base),
                            static_cast<double>(c->end) * av_q2d(c->time_base), title ? title->value : ""});
  }

  const AVRational video_base = in.format->streams[vi]->time_base;
  const AVRational audio_base = in.format->streams[ai]->time_base;
  SwrContext* swr = nullptr;
  AVChannelLayout mono;
  av_channel_layout_default(&mono, 1);
  // Input and output rates are equal, so this changes only the sample format and the number of
  // channels. A frame of n samples therefore yields no more than n, which is the room made for it
  // below.
  swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, out.audio_rate, &audio.context->ch_layout,
                      audio.context->sample_fmt, out.audio_rate, 0, nullptr);
  swr_init(swr);
  std::unique_ptr<SwrContext, void (*)(SwrContext*)> resampler(swr, [](SwrContext* s) { swr_free(&s); });

  Frame frame(av_frame_alloc()), held(av_frame_alloc());
  // Below 0 means that no picture is held yet.
  double held_t = -1;
  std::size_t next_shown = 0;
  bool audio_started = false;
  std::int64_t early = 0;  // samples before time 0 still to drop
  // The picture on the screen until `t`: every asked time before it shows it.
  auto take_shown_before = [&](double t) {
    // With pictures at 0, 0.04 and 0.08, an asked time of 0.05 is settled when 0.08 arrives, by
    // the held one from 0.04. A time equal to `t` waits for the new picture. next_shown only moves
    // forward, so show_at must be in ascending order. A time before the first picture keeps an
    // empty RgbPicture.
    while (next_shown < show_at.size() && show_at[next_shown] < t) {
      if (held_t >= 0 && show_at[next_shown] >= held_t) out.shown[next_shown] = to_rgb(*held);
      ++next_shown;
    }
  };
  auto receive = [&](Codec& codec, bool is_video) {
    while (avcodec_receive_frame(codec.context, frame.get()) == 0) {
      const std::int64_t ts = frame->best_effort_timestamp;
      if (is_video) {
        const double t = seconds(ts, video_base);
        // Must run before the held picture is replaced, as it copies from it.
        take_shown_before(t);
        const double change = held_t >= 0 && held->width == frame->width && held->height == frame->height
                                  ? largest_block_change(*held, *frame)
                                  : 0;
        out.pictures.push_back({t, mean_luma(*frame), change});
        out.video_seconds = t + seconds(frame->pkt_duration, video_base);
        // av_frame_ref needs an empty target, so the old reference is dropped first. The new one
        // shares the pixels and keeps them alive after `frame` is reset.
        av_frame_unref(held.get());
        av_frame_ref(held.get(), frame.get());
        held_t = t;
      } else {
        if (!audio_started) {
          // Silence up to the first sound when it starts late; what comes
          // before time 0 when it starts early is dropped.
          const double start = ts == AV_NOPTS_VALUE ? 0 : seconds(ts, audio_base);
          // A start of -0.02 s at 48000 Hz gives first = -960: no silence, and 960 samples to
          // drop. A start of +0.02 s gives 960 zeros and nothing to drop.
          const auto first = static_cast<std::int64_t>(std::llround(start * out.audio_rate));
          out.audio.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, first)), 0.0f);
          early = std::max<std::int64_t>(0, -first);
          audio_started = true;
        }
        const std::size_t at = out.audio.size();
        out.audio.resize(at + static_cast<std::size_t>(frame->nb_samples));
        std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.audio.data() + at)};
        const int made = swr_convert(resampler.get(), dst, frame->nb_samples,
                                     const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        // Cuts the room back to what was really converted; a negative result, an error, counts as
        // no samples.
        out.audio.resize(at + static_cast<std::size_t>(std::max(made, 0)));
        // The drop can span frames: with 1500 early samples and frames of 1024, the first loses
        // all 1024 and the second the remaining 476.
        const auto drop =
            static_cast<std::size_t>(std::min<std::int64_t>(early, static_cast<std::int64_t>(out.audio.size() - at)));
        out.audio.erase(out.audio.begin() + static_cast<std::ptrdiff_t>(at),
                        out.audio.begin() + static_cast<std::ptrdiff_t>(at + drop));
        early -= static_cast<std::int64_t>(drop);
      }
      av_frame_unref(frame.get());
    }
  };

  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(in.format, packet) >= 0) {
    if (packet->stream_index == vi) {
      avcodec_send_packet(video.context, packet);
      // Emptying the decoder after each packet leaves it ready to accept the next one.
      receive(video, true);
    } else if (packet->stream_index == ai) {
      avcodec_send_packet(audio.context, packet);
      receive(audio, false);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // A null packet tells a decoder that the stream has ended, so that it gives out the frames it
  // still holds back. Without it the last pictures and sounds would be lost.
  avcodec_send_packet(video.context, nullptr);
  receive(video, true);
  avcodec_send_packet(audio.context, nullptr);
  receive(audio, false);
  // No later picture will come, so the last one stands for all asked times that remain.
  take_shown_before(std::numeric_limits<double>::infinity());
  out.audio_seconds = static_cast<double>(out.audio.size()) / out.audio_rate;
  return out;
}

double psnr(const RgbPicture& a, const RgbPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
    sum += d * d;
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  // A difference of 1 in each byte gives a mean square of 1 and 10 * log10(65025), about 48.1 dB.
  // Equal pictures returned earlier, as their mean of 0 can't be divided by.
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.rgb.size())));
}

}  // namespace testing_support
