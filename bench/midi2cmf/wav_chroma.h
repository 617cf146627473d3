#pragma once

// 12-bin chroma of a recording over frames of 100 ms, for comparing two
// renderings of the same notes whatever their timbre.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/wav/wav_reader.h"

namespace figures {

// The first sample where the sound starts: the first 10 ms whose loudness
// reaches 1% of the loudest 10 ms.
std::size_t onset(const format::WavSound& sound, std::size_t from = 0);

using Chroma = std::array<double, 12>;
struct Frame {
  Chroma chroma{};  // the magnitude that falls into each pitch class, 55 Hz to 4 kHz
  double energy = 0;
};

// Frames of `seconds` from `start` for `length` seconds.
std::vector<Frame> chroma_frames(const format::WavSound& sound, std::size_t start, double length, double seconds = 0.1);

// The mean cosine similarity of frames at the same place, over the frames
// where both sound (above 1/1000 of each one's loudest frame); `shift`
// pairs frame i of `a` with frame i + shift of `b`. Centred: the
// correlation of the frames' chroma, each less its mean.
double mean_similarity(const std::vector<Frame>& a, const std::vector<Frame>& b, long shift = 0, bool centred = false);

}  // namespace figures
