#include "host/export/export_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

#include "host/export/av_handles.h"

namespace host {

namespace {

// H.264 for a slide show: most frames are held pictures and fades.
constexpr std::array<AvOption, 2> kH264Options = {{{"preset", "veryfast"}, {"crf", "21"}}};
constexpr std::array<AvOption, 4> kVp9Options = {
    {{"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}, {"crf", "32"}}};
// FFmpeg's own AAC encoder searches its quantisers in two loops by default,
// on one thread, at about 135 times real time: slower than the rest of the
// export. Its fast search keeps pace at about 200 times.
constexpr std::array<AvOption, 1> kAacOptions = {{{"aac_coder", "fast"}}};
// The index at the front: a player can start before the whole file is there.
constexpr std::array<AvOption, 1> kMp4Options = {{{"movflags", "+faststart"}}};

// FLAC numbers its frames and sums the whole sound in its header, and
// Opus carries each frame's state into the next: neither is cut.
// H.264's threads each hold back a frame and look ahead on their own: a
// slide show's few pictures go fastest on three (the export of the demo
// about 15% faster than on one and a half a core, with less CPU time), more
// as the picture grows.
constexpr Codec kH264 = {"h264", "H.264", "libx264", 0, kH264Options, false, 3};
constexpr Codec kVp9 = {"vp9", "VP9", "libvpx-vp9", 0, kVp9Options, false, 0};
constexpr Codec kAac = {"aac", "AAC", "aac", 64'000, kAacOptions, true, 0};
constexpr Codec kFlac = {"flac", "FLAC", "flac", 0, {}, false, 0};
constexpr Codec kOpus = {"opus", "Opus", "libopus", 64'000, {}, false, 0};

constexpr std::array<ExportFormat, 4> kFormats = {{
    {".mp4", "mp4", kMp4Options, &kH264, &kAac},
    {".mkv", "matroska", {}, &kH264, &kFlac},
    {".mkv", "matroska", {}, &kH264, &kAac},
    {".webm", "webm", {}, &kVp9, &kOpus},
}};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

std::vector<const ExportFormat*> rows_for(const std::string& extension) {
  std::vector<const ExportFormat*> rows;
  for (const ExportFormat& f : kFormats) {
    if (extension == f.extension) rows.push_back(&f);
  }
  return rows;
}

// ".mp4 (H.264 and AAC), .mkv (H.264 and FLAC or AAC) or .webm (VP9 and Opus)".
std::string every_format() {
  std::vector<std::string> kinds;
  for (const ExportFormat& f : kFormats) {
    const std::vector<const ExportFormat*> rows = rows_for(f.extension);
    if (rows.front() != &f) continue;
    std::vector<std::string> sounds;
    for (const ExportFormat* r : rows) sounds.emplace_back(r->audio->label);
    kinds.push_back(std::string(f.extension) + " (" + f.video->label + " and " + listed(sounds) + ")");
  }
  return listed(kinds);
}

}  // namespace

std::span<const ExportFormat> export_formats() { return kFormats; }

void set_av_options(void* settings, std::span<const AvOption> options) {
  for (const AvOption& o : options) av_opt_set(settings, o.name, o.value, 0);
}

std::optional<ExportFormat> export_format_for(const std::filesystem::path& file, const std::string& audio,
                                              std::string& error) {
  const std::string extension = lower(file.extension().string());
  const std::vector<const ExportFormat*> rows = rows_for(extension);
  if (rows.empty()) {
    error = (extension.empty() ? std::string("a video file's name")
                               : "a " + extension + " file is not one we make; the name") +
            " must end in " + every_format();
    return std::nullopt;
  }
  if (audio.empty()) return *rows.front();
  std::vector<std::string> sounds;
  for (const ExportFormat* r : rows) {
    if (audio == r->audio->name) return *r;
    sounds.emplace_back(r->audio->name);
  }
  error = "a " + extension + " file takes its sound as " + listed(sounds) + ", not " + audio;
  return std::nullopt;
}

bool format_available(const ExportFormat& format, std::string& error) {
  if (av_guess_format(format.muxer, nullptr, nullptr) == nullptr) {
    error =
        std::string("this system's FFmpeg cannot write ") + format.extension + " files (no " + format.muxer + " muxer)";
    return false;
  }
  for (const char* name : {format.video->encoder, format.audio->encoder}) {
    if (avcodec_find_encoder_by_name(name) == nullptr) {
      error =
          std::string("this system's FFmpeg has no ") + name + " encoder, which a " + format.extension + " file needs";
      return false;
    }
  }
  return true;
}

}  // namespace host
