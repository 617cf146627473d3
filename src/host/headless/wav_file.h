#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace host {

// A 16-bit PCM mono WAV file written as the sound comes; the header gets
// the final length when the file is finished.
class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool open(const std::filesystem::path& file, int sample_rate);
  // Samples in -1..1; beyond that they are clipped.
  void write(std::span<const float> mono);
  // Patches the header with the length and closes the file.
  void finish();
  std::int64_t samples_written() const { return samples_; }

 private:
  void write_header();

  std::FILE* file_ = nullptr;
  int rate_ = 0;
  std::int64_t samples_ = 0;
};

}  // namespace host
