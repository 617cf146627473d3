#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace format {

// A 16-bit PCM mono WAV file written as the sound comes; the header gets
// the final length when the file is finished. Every write, seek and close
// is checked: after a failure nothing more is written, and finishing gives
// the header the length of the samples that did reach the file, so that
// what is there stays a readable WAV.
class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // False (see error()) when the file cannot be made or its header written.
  bool open(const std::filesystem::path& file, int sample_rate);
  // Samples in -1..1; beyond that they are clipped. False once writing failed.
  bool write(std::span<const float> mono);
  // Patches the header with the length and closes the file; false when that
  // or an earlier write failed.
  bool finish();
  // The samples taken so far.
  std::int64_t samples_written() const { return samples_; }
  bool failed() const { return !error_.empty(); }
  // What failed, with the file's name and the system's reason.
  const std::string& error() const { return error_; }

 private:
  bool flush();
  bool fail(const char* what);

  int fd_ = -1;
  std::filesystem::path path_;
  int rate_ = 0;
  std::int64_t samples_ = 0;
  std::uint64_t data_on_disk_ = 0;  // bytes after the header that reached the file
  std::vector<std::uint8_t> pending_;
  std::string error_;
};

}  // namespace format
