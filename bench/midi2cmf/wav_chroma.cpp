#include "wav_chroma.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace figures {
namespace {

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

std::size_t onset(const format::WavSound& sound, std::size_t from) {
  const std::size_t block = static_cast<std::size_t>(sound.rate / 100);
  std::vector<double> loudness;
  for (std::size_t at = from; at + block <= sound.samples.size(); at += block) {
    double sum = 0;
    for (std::size_t i = 0; i < block; ++i) {
      const double x = sound.samples[at + i];
      sum += x * x;
    }
    loudness.push_back(sum);
  }
  const double loudest = loudness.empty() ? 0 : *std::max_element(loudness.begin(), loudness.end());
  for (std::size_t i = 0; i < loudness.size(); ++i) {
    if (loudness[i] >= loudest * 1e-4) return from + i * block;  // 1% in amplitude
  }
  return from;
}

std::vector<Frame> chroma_frames(const format::WavSound& sound, std::size_t start, double length, double seconds) {
  const auto frame = static_cast<std::size_t>(std::lround(sound.rate * seconds));
  std::size_t n = 1;
  while (n < frame) n <<= 1;
  std::vector<Frame> frames;
  std::vector<std::complex<double>> a(n);
  const auto count = static_cast<std::size_t>(length / seconds);
  for (std::size_t f = 0; f < count; ++f) {
    const std::size_t at = start + f * frame;
    std::fill(a.begin(), a.end(), 0.0);
    Frame out;
    for (std::size_t i = 0; i < frame && at + i < sound.samples.size(); ++i) {
      const double window =
          0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame));
      const double x = sound.samples[at + i];
      a[i] = x * window;
      out.energy += x * x;
    }
    fft(a);
    for (std::size_t k = 1; k < n / 2; ++k) {
      const double hz = static_cast<double>(k) * sound.rate / static_cast<double>(n);
      if (hz < 55 || hz > 4000) continue;
      const long note = std::lround(12 * std::log2(hz / 440.0)) + 69;
      out.chroma[static_cast<std::size_t>(note % 12)] += std::abs(a[k]);
    }
    frames.push_back(out);
  }
  return frames;
}

namespace {

// Cosine similarity; centred, of what each frame has more of than its
// average pitch class (a correlation), so that broad noise (drums, a
// timbre's spread) weighs less than the notes.
double similarity(const Chroma& x, const Chroma& y, bool centred) {
  double mx = 0, my = 0;
  if (centred) {
    for (std::size_t k = 0; k < 12; ++k) {
      mx += x[k] / 12;
      my += y[k] / 12;
    }
  }
  double dot = 0, nx = 0, ny = 0;
  for (std::size_t k = 0; k < 12; ++k) {
    dot += (x[k] - mx) * (y[k] - my);
    nx += (x[k] - mx) * (x[k] - mx);
    ny += (y[k] - my) * (y[k] - my);
  }
  return nx > 0 && ny > 0 ? dot / std::sqrt(nx * ny) : 0;
}

}  // namespace

double mean_similarity(const std::vector<Frame>& a, const std::vector<Frame>& b, long shift, bool centred) {
  auto loudest = [](const std::vector<Frame>& f) {
    double m = 0;
    for (const Frame& x : f) m = std::max(m, x.energy);
    return m;
  };
  const double floor_a = loudest(a) * 1e-3, floor_b = loudest(b) * 1e-3;
  double sum = 0;
  std::size_t used = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const long j = static_cast<long>(i) + shift;
    if (j < 0 || static_cast<std::size_t>(j) >= b.size()) continue;
    const Frame& x = a[i];
    const Frame& y = b[static_cast<std::size_t>(j)];
    if (x.energy < floor_a || y.energy < floor_b) continue;
    sum += similarity(x.chroma, y.chroma, centred);
    ++used;
  }
  return used == 0 ? 0 : sum / static_cast<double>(used);
}

}  // namespace figures
