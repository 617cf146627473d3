#include "host/export/export_format.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/export/av_handles.h"

namespace host {

namespace {

struct Container {
  const char* extension;
  const char* muxer;
  const char* video_encoder;
  std::array<const char*, 2> audio;  // the first is the default; "" when there is one
};

constexpr std::array<Container, 3> kContainers = {{
    {".mp4", "mp4", "libx264", {"aac", ""}},
    {".mkv", "matroska", "libx264", {"flac", "aac"}},
    {".webm", "webm", "libvpx-vp9", {"opus", ""}},
}};

const char* audio_encoder_of(const std::string& audio) {
  if (audio == "aac") return "aac";
  if (audio == "flac") return "flac";
  return "libopus";
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::optional<ExportFormat> export_format_for(const std::filesystem::path& file, const std::string& audio,
                                              std::string& error) {
  const std::string extension = lower(file.extension().string());
  const auto c = std::find_if(kContainers.begin(), kContainers.end(),
                              [&](const Container& k) { return extension == k.extension; });
  if (c == kContainers.end()) {
    error = (extension.empty() ? std::string("a video file's name")
                               : "a " + extension + " file is not one we make; the name") +
            " must end in .mp4 (H.264 and AAC), .mkv (H.264 and FLAC or AAC) or .webm (VP9 and Opus)";
    return std::nullopt;
  }
  std::string chosen = audio.empty() ? c->audio[0] : audio;
  if (chosen != c->audio[0] && (c->audio[1][0] == '\0' || chosen != c->audio[1])) {
    error = std::string("a ") + c->extension + " file takes its sound as " + c->audio[0] +
            (c->audio[1][0] != '\0' ? std::string(" or ") + c->audio[1] : std::string()) + ", not " + chosen;
    return std::nullopt;
  }
  return ExportFormat{c->extension, c->muxer, c->video_encoder, chosen, audio_encoder_of(chosen)};
}

bool format_available(const ExportFormat& format, std::string& error) {
  if (av_guess_format(format.muxer.c_str(), nullptr, nullptr) == nullptr) {
    error = "this system's FFmpeg cannot write " + format.extension + " files (no " + format.muxer + " muxer)";
    return false;
  }
  for (const std::string& name : {format.video_encoder, format.audio_encoder}) {
    if (avcodec_find_encoder_by_name(name.c_str()) == nullptr) {
      error = "this system's FFmpeg has no " + name + " encoder, which a " + format.extension + " file needs";
      return false;
    }
  }
  return true;
}

}  // namespace host
