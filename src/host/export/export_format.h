#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What a kind of video file holds, by the file's extension: the container
// (libavformat's muxer), the picture's encoder and the sound's.
struct ExportFormat {
  std::string extension;      // ".mp4"
  std::string muxer;          // "mp4"
  std::string video_encoder;  // "libx264"
  std::string audio;          // "aac": as --audio names it
  std::string audio_encoder;  // "aac"
};

// The format for `file`, with `audio` ("" for the container's own default:
// AAC in MP4, FLAC in Matroska, Opus in WebM); nothing, with the reason,
// for an extension or a sound that we do not make.
std::optional<ExportFormat> export_format_for(const std::filesystem::path& file, const std::string& audio,
                                              std::string& error);

// Whether this system's FFmpeg has the muxer and both encoders; the reason
// when not.
bool format_available(const ExportFormat& format, std::string& error);

}  // namespace host
