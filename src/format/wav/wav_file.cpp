/*
 * Streams float samples into a 16-bit mono WAV file through a plain file descriptor. Opening
 * writes a header with length 0, writing collects converted bytes in a buffer that is flushed when
 * full, and finishing flushes the rest and rewrites the header with the real length. The first
 * error is kept in error_, which doubles as the failed state and stops further sample data, while
 * finishing still repairs the header and closes the file.
 */
#include "format/wav/wav_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace format {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kPendingBytes = 64 * 1024;

void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
// 16383.5, rounded away from zero to 16384.
std::int16_t to_pcm16(float s) {
  const float clipped = std::clamp(s, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
}

std::array<std::uint8_t, kHeaderBytes> header(int rate, std::uint64_t data_bytes) {
  // Capped so that 36 + data, the RIFF size (the 44 header bytes less the first 8, plus the data),
  // cannot wrap around in 32 bits.
  const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes, 0xFFFFFFFFULL - 36));
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::copy_n("RIFF", 4, h.begin());
  put32(&h[4], 36 + data);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  put32(&h[16], 16);  // size of the format chunk
  put16(&h[20], 1);   // PCM
  put16(&h[22], 1);   // mono
  put32(&h[24], static_cast<std::uint32_t>(rate));
  put32(&h[28], static_cast<std::uint32_t>(rate) * 2);  // bytes a second
  put16(&h[32], 2);                                     // bytes a sample frame
  put16(&h[34], 16);                                    // bits a sample
  std::copy_n("data", 4, h.begin() + 36);
  put32(&h[40], data);
  return h;
}

// Writes all of `bytes` at `offset` (or at the file's position when
// negative); gives how many reached the file.
std::size_t write_all(int fd, const std::uint8_t* bytes, std::size_t n, off_t offset = -1) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = offset < 0 ? ::write(fd, bytes + done, n - done)
                                 : ::pwrite(fd, bytes + done, n - done, offset + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of 0 bytes sets no errno, yet fail() builds its reason from it.
      if (w == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  return done;
}

}  // namespace

WavFile::~WavFile() { finish(); }

// Must be called before anything else can change errno. A later failure does not replace the first
// message, and the pending bytes are dropped.
bool WavFile::fail(const char* what) {
  if (error_.empty()) error_ = std::string(what) + " " + path_.string() + ": " + std::strerror(errno);
  pending_.clear();
  return false;
}

bool WavFile::open(const std::filesystem::path& file, int sample_rate) {
  // Completes a file still open from before, while path_ and rate_ still belong to it.
  finish();
  path_ = file;
  rate_ = sample_rate;
  samples_ = 0;
  data_on_disk_ = 0;
  error_.clear();
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return fail("cannot create");
  const auto h = header(rate_, 0);
  if (write_all(fd_, h.data(), h.size()) != h.size()) return fail("cannot write");
  pending_.reserve(kPendingBytes);
  return true;
}

bool WavFile::flush() {
  if (pending_.empty()) return true;
  const std::size_t done = write_all(fd_, pending_.data(), pending_.size());
  // Counted before the check, since the part of a failed write that did reach the disk belongs in
  // the header's length.
  data_on_disk_ += done;
  if (done != pending_.size()) return fail("cannot write");
  pending_.clear();
  return true;
}

bool WavFile::write(std::span<const float> mono) {
  if (fd_ < 0 || failed()) return false;
  for (const float s : mono) {
    const auto v = static_cast<std::uint16_t>(to_pcm16(s));
    pending_.push_back(static_cast<std::uint8_t>(v));
    pending_.push_back(static_cast<std::uint8_t>(v >> 8));
    // Two bytes go in a sample, so the buffer is flushed at exactly 65536 bytes, or 32768 samples.
    if (pending_.size() >= kPendingBytes && !flush()) return false;
  }
  samples_ += static_cast<std::int64_t>(mono.size());
  return true;
}

bool WavFile::finish() {
  // Makes a second call, or the destructor after an explicit finish, harmless.
  if (fd_ < 0) return !failed();
  if (!failed()) flush();
  // Only whole samples count; half of one at the end is cut off.
  const std::uint64_t data = data_on_disk_ & ~std::uint64_t{1};
  // With 5 data bytes on disk, data is 4 and the file is cut to 48 bytes.
  if (data != data_on_disk_ && ftruncate(fd_, static_cast<off_t>(kHeaderBytes + data)) != 0) fail("cannot cut");
  const auto h = header(rate_, data);
  // Offset 0 makes write_all use pwrite, which overwrites the header in place.
  if (write_all(fd_, h.data(), h.size(), 0) != h.size()) fail("cannot write the header of");
  if (::close(fd_) != 0) fail("cannot close");
  fd_ = -1;
  return !failed();
}

}  // namespace format
