#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/image_compare.h"

namespace testing_support {

// A video file read back as a player reads it, through libavformat and
// libavcodec: its streams, every picture's time and brightness, the
// pictures shown at chosen times and the decoded sound.
struct DecodedVideo {
  std::string container;                 // the demuxer's names, "mov,mp4,m4a,3gp,3g2,mj2"
  std::string video_codec, audio_codec;  // "h264", "aac"
  int width = 0, height = 0;
  int rate_num = 0, rate_den = 1;  // the picture stream's nominal frame rate
  double duration = 0;             // as the container gives it
  double video_seconds = 0;        // to the end of the last picture
  double audio_seconds = 0;        // the decoded sound's length

  struct Picture {
    double t = 0;          // when it is shown, seconds
    double mean_luma = 0;  // of its Y plane, 16 to 235
    // How much it differs from the picture before: the largest mean
    // difference of Y over the 16x16 blocks (0 for the first).
    double change = 0;
  };
  std::vector<Picture> pictures;

  // The picture on the screen at each time asked for, in RGB.
  std::vector<RgbPicture> shown;

  // The file's chapters, as a player lists them.
  struct Chapter {
    double start = 0, end = 0;
    std::string title;
  };
  std::vector<Chapter> chapters;

  int audio_rate = 0, audio_channels = 0;
  std::vector<float> audio;  // the first channel, from time 0
};

// Reads the whole file; nothing, with the reason, when it cannot be read.
std::optional<DecodedVideo> read_video(const std::filesystem::path& file, const std::vector<double>& show_at,
                                       std::string& error);

// The peak signal-to-noise ratio of two pictures of one size, in dB
// (infinite when equal).
double psnr(const RgbPicture& a, const RgbPicture& b);

}  // namespace testing_support
