/*
 * Ties FFmpeg's C objects to unique_ptr through stateless deleters, so each is released by the
 * matching library call when its owner goes or is reset. unique_ptr skips the deleter when it
 * holds null.
 */
#pragma once

// Owners for FFmpeg's objects, and its error codes as text.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace host::av {

struct CodecContextFree {
  // This call takes the pointer's address and nulls it; only the deleter's own copy is nulled.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  // Unlike its neighbours, this call takes the pointer itself.
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Scaler = std::unique_ptr<SwsContext, SwsFree>;
using Resampler = std::unique_ptr<SwrContext, SwrFree>;

// FFmpeg's text for an AVERROR code.
std::string error_text(int code);

}  // namespace host::av
