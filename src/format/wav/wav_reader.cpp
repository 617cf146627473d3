/*
 * Loads a whole WAV file into memory and walks its chunks from byte 12 on. A format chunk sets the
 * channel count, rate and sample width, and the first data chunk after it is mixed down to mono
 * floats and ends the reading. Other chunks are stepped over by their size.
 */
#include "format/wav/wav_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace format {
namespace {

// Little-endian, built from the highest byte down: 44 AC 00 00 gives 0xAC44, or 44100. The caller
// makes sure that the bytes exist.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

std::optional<WavSound> read_wav(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    error = path.string() + ": not a WAV file";
    return std::nullopt;
  }
  int channels = 0, bits = 0;
  WavSound s;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
    std::size_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      channels = static_cast<int>(le(b, body + 2, 2));
      s.rate = static_cast<int>(le(b, body + 4, 4));
      bits = static_cast<int>(le(b, body + 14, 2));
    } else if (id == "data") {
      // Also refuses a data chunk that comes before the format chunk, as channels is still 0.
      if (channels <= 0 || bits != 16) {
        error = path.string() + ": not 16-bit PCM";
        return std::nullopt;
      }
      // A size beyond the end of the file is cut to what is there; the division then drops an
      // incomplete last frame, so 10 bytes of stereo give 2 frames.
      size = std::min(size, b.size() - body);
      const std::size_t frames = size / (2 * static_cast<std::size_t>(channels));
      s.samples.resize(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          sum += static_cast<std::int16_t>(
              le(b, body + 2 * (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)), 2));
        }
        // The mean of the channels: 16384 and 0 in stereo give 0.25.
        s.samples[f] = static_cast<float>(sum / channels / 32768.0);
      }
      return s;
    }
    // Chunks start at even offsets, so one of 5 bytes is followed by a pad byte.
    at = body + size + (size & 1);
  }
  error = path.string() + ": no sound data";
  return std::nullopt;
}

}  // namespace format
