#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// One of FFmpeg's options for an encoder or a muxer, by its own name.
struct AvOption {
  const char* name;
  const char* value;
};

// An encoder and what it is given.
struct Codec {
  const char* name;       // the sound's as --audio takes it ("aac"); the picture's as a label
  const char* label;      // as our messages name it ("AAC")
  const char* encoder;    // FFmpeg's ("aac")
  std::int64_t bit_rate;  // bits a second; 0: none, the encoder keeps a quality (or is lossless)
  std::span<const AvOption> options;
  // Its frames stand alone once decoded, so that the sound can be encoded
  // in parts cut in long silences (see SoundParts).
  bool cuts_in_silence = false;
  // The picture's threads for each 640x480 of it (0: the encoder's own
  // choice, one and a half a core).
  int threads_per_vga = 0;
};

// A kind of video file we make, by the file's extension: the container
// (libavformat's muxer and its options), the picture's encoder and the
// sound's.
struct ExportFormat {
  const char* extension;  // ".mp4"
  const char* muxer;      // "mp4"
  std::span<const AvOption> muxer_options;
  const Codec* video;
  const Codec* audio;
};

// Every kind of file we make, one row for each sound an extension takes;
// an extension's first row is its default.
std::span<const ExportFormat> export_formats();

// Every extension with its picture and its sounds, as the table has them:
// ".mp4 (H.264<between>AAC), .mkv (H.264<between>FLAC or AAC) or ...".
std::string every_export_format(const std::string& between);
// The sounds that --audio names, each once, in the table's order.
std::vector<std::string> export_sound_names();
// The extensions that take more than one sound, with theirs: ".mkv: flac or aac".
std::string export_sound_choices();

// The table alone needs nothing of FFmpeg; the two below do
// (export_format_ffmpeg.cpp).
// Gives an encoder's private settings (an AVCodecContext's priv_data) their
// values; one this FFmpeg does not know is left out.
void set_av_options(void* settings, std::span<const AvOption> options);

// The format for `file`, with `audio` ("" for the extension's default:
// AAC in MP4, FLAC in Matroska, Opus in WebM); nothing, with the reason,
// for an extension or a sound that we do not make.
std::optional<ExportFormat> export_format_for(const std::filesystem::path& file, const std::string& audio,
                                              std::string& error);

// Whether this system's FFmpeg has the muxer and both encoders; the reason
// when not.
bool format_available(const ExportFormat& format, std::string& error);

}  // namespace host
