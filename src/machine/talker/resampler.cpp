#include "machine/talker/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace machine::talker {

namespace {

constexpr int kHalfTaps = 16;  // taps on each side of the output point
constexpr int kPhases = 256;   // filter tables between two input samples
constexpr double kPassBand = 0.92;

// The kernel at distance t (in input samples), scaled for a cutoff of `fc`
// times the input's Nyquist frequency, under a Blackman window.
double kernel(double t, double fc) {
  if (std::abs(t) >= kHalfTaps) return 0;
  const double x = std::numbers::pi * fc * t;
  const double sinc = t == 0 ? 1.0 : std::sin(x) / x;
  const double w =
      0.42 + 0.5 * std::cos(std::numbers::pi * t / kHalfTaps) + 0.08 * std::cos(2 * std::numbers::pi * t / kHalfTaps);
  return fc * sinc * w;
}

}  // namespace

std::vector<float> resample(std::span<const std::int16_t> in, int from_rate, int to_rate) {
  if (in.empty() || from_rate <= 0 || to_rate <= 0) return {};
  const double step = static_cast<double>(from_rate) / to_rate;  // input samples per output sample
  const double fc = kPassBand * std::min(1.0, 1.0 / step);

  // table[p][j]: weight of input sample (base - kHalfTaps + 1 + j) at phase p / kPhases.
  constexpr int kTaps = 2 * kHalfTaps;
  std::vector<float> table(static_cast<std::size_t>((kPhases + 1) * kTaps));
  for (int p = 0; p <= kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    for (int j = 0; j < kTaps; ++j) {
      const double t = frac - (j - kHalfTaps + 1);
      table[static_cast<std::size_t>(p * kTaps + j)] = static_cast<float>(kernel(t, fc));
    }
  }

  // The input with kHalfTaps zeros on each side, so no tap needs a bounds test.
  std::vector<float> padded(in.size() + 2 * kHalfTaps, 0.0f);
  for (std::size_t i = 0; i < in.size(); ++i) padded[i + kHalfTaps] = static_cast<float>(in[i]) / 32768.0f;

  const auto n_in = static_cast<std::int64_t>(in.size());
  const auto n_out = static_cast<std::int64_t>(std::ceil(static_cast<double>(n_in) / step));
  std::vector<float> out(static_cast<std::size_t>(n_out));
  for (std::int64_t n = 0; n < n_out; ++n) {
    // Exact position from integers so long texts do not drift.
    const std::int64_t num = n * from_rate;
    const std::int64_t base = num / to_rate;
    const double phase = static_cast<double>(num % to_rate) / to_rate * kPhases;
    const auto p = static_cast<int>(phase);
    const auto mix = static_cast<float>(phase - p);
    const float* lo = &table[static_cast<std::size_t>(p * kTaps)];
    const float* hi = lo + kTaps;
    // Input sample base - kHalfTaps + 1 + j lies at padded index base + 1 + j.
    const float* x = &padded[static_cast<std::size_t>(base + 1)];
    float a = 0, b = 0;
    for (int j = 0; j < kTaps; ++j) {
      a += lo[j] * x[j];
      b += hi[j] * x[j];
    }
    out[static_cast<std::size_t>(n)] = a + mix * (b - a);
  }
  return out;
}

}  // namespace machine::talker
