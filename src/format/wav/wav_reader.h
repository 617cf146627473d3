#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace format {

// A WAV file's sound, its channels mixed into one.
struct WavSound {
  int rate = 0;
  std::vector<float> samples;  // -1..1
};

// Reads a 16-bit PCM WAV file of any number of channels; nothing, with the
// file and the cause in `error`, for anything else.
std::optional<WavSound> read_wav(const std::filesystem::path& path, std::string& error);

}  // namespace format
