#include "host/headless/wav_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace host {

namespace {

void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

std::int16_t to_pcm16(float s) {
  const float clipped = std::clamp(s, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
}

}  // namespace

WavFile::~WavFile() { finish(); }

bool WavFile::open(const std::filesystem::path& file, int sample_rate) {
  finish();
  file_ = std::fopen(file.c_str(), "wb");
  rate_ = sample_rate;
  samples_ = 0;
  if (file_ == nullptr) return false;
  write_header();
  return true;
}

void WavFile::write_header() {
  const auto data_bytes = static_cast<std::uint32_t>(std::min<std::int64_t>(samples_ * 2, 0xFFFFFFFFLL - 36));
  std::array<std::uint8_t, 44> h{};
  std::copy_n("RIFF", 4, h.begin());
  put32(&h[4], 36 + data_bytes);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  put32(&h[16], 16);  // size of the format chunk
  put16(&h[20], 1);   // PCM
  put16(&h[22], 1);   // mono
  put32(&h[24], static_cast<std::uint32_t>(rate_));
  put32(&h[28], static_cast<std::uint32_t>(rate_) * 2);  // bytes a second
  put16(&h[32], 2);                                      // bytes a sample frame
  put16(&h[34], 16);                                     // bits a sample
  std::copy_n("data", 4, h.begin() + 36);
  put32(&h[40], data_bytes);
  std::fwrite(h.data(), 1, h.size(), file_);
}

void WavFile::write(std::span<const float> mono) {
  if (file_ == nullptr) return;
  std::vector<std::uint8_t> bytes(mono.size() * 2);
  for (std::size_t i = 0; i < mono.size(); ++i) put16(&bytes[i * 2], static_cast<std::uint16_t>(to_pcm16(mono[i])));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  samples_ += static_cast<std::int64_t>(mono.size());
}

void WavFile::finish() {
  if (file_ == nullptr) return;
  std::fseek(file_, 0, SEEK_SET);
  write_header();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host
