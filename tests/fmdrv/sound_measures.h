#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "machine/pc/clock.h"
#include "machine/pc/timeline.h"

namespace fm_testing {

// Collects the machine's mix.
class CaptureSink : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

// The frequency in lo..hi (Hz), in steps, where the spectrum of samples peaks.
inline double spectral_peak(const std::vector<float>& samples, double lo, double hi, double step) {
  double best_f = lo;
  double best = -1;
  for (double f = lo; f <= hi; f += step) {
    // Goertzel at f.
    const double w = 2.0 * std::numbers::pi * f / machine::kMixRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
      const double s0 = static_cast<double>(x) + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    if (power > best) {
      best = power;
      best_f = f;
    }
  }
  return best_f;
}

inline double rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace fm_testing
