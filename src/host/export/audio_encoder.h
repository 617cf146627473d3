#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/export/av_handles.h"
#include "host/export/bounded_queue.h"
#include "host/export/export_format.h"
#include "host/export/sound_parts.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace host {

class Muxer;

// The sound's encoder on a thread of its own: the machine's mono mix at its
// own rate, resampled to 48,000 Hz with libswresample and encoded. Sample n
// of the mix, at n / 49,716 s of machine time, is heard at that time in the
// file (the resampler keeps time from its first sample), and the sound ends
// with the picture.
class AudioEncoder {
 public:
  static constexpr int kRate = 48'000;

  AudioEncoder();
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // Opens the encoder and the resampler before the show; false, with the
  // reason. `threads`: how many may encode parts of the sound at once
  // where the codec can be cut (1: the whole on this encoder's thread).
  bool open(const Codec& codec, int mix_rate, bool global_header, int threads, std::string& error);
  const AVCodecContext& context() const { return *codec_; }

  void start(Muxer& muxer, int index);
  // The next samples of the mix, on the machine's thread.
  void write(std::span<const float> mono);
  // No more sound: the sound cut or padded with silence to `seconds` (the
  // picture's length), the encoder emptied and the thread joined.
  void finish(double seconds);

  bool failed() const { return failed_.load(); }
  const std::string& error() const { return error_; }

 private:
  void run();
  bool resample(const float* in, int count);
  bool encode_from_fifo(bool last);
  bool send(AVFrame* frame);
  av::CodecContext open_encoder(std::string& error) const;
  void fail(const std::string& why);

  const Codec* settings_ = nullptr;
  bool global_header_ = false;
  int threads_ = 1;
  av::CodecContext codec_;
  std::optional<SoundParts> parts_;
  std::vector<float> part_frame_;
  av::Resampler resampler_;
  AVAudioFifo* fifo_ = nullptr;
  av::Frame frame_;
  int frame_size_ = 0;
  std::int64_t samples_out_ = 0;
  std::atomic<std::int64_t> length_{0};  // in samples at kRate, set by finish()
  std::vector<float> chunk_;
  BoundedQueue<std::vector<float>> chunks_;
  Muxer* muxer_ = nullptr;
  int index_ = -1;
  std::thread thread_;
  std::atomic<bool> failed_{false};
  std::string error_;
};

}  // namespace host
