#include "host/export/export_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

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

// "flac or aac".
std::string sounds_of(const std::vector<const ExportFormat*>& rows) {
  std::vector<std::string> names;
  for (const ExportFormat* r : rows) names.emplace_back(r->audio->name);
  return listed(names);
}

// Each extension once, in the table's order, with its rows.
std::vector<std::vector<const ExportFormat*>> rows_by_extension() {
  std::vector<std::vector<const ExportFormat*>> kinds;
  for (const ExportFormat& f : kFormats) {
    const std::vector<const ExportFormat*> rows = rows_for(f.extension);
    if (rows.front() == &f) kinds.push_back(rows);
  }
  return kinds;
}

}  // namespace

std::span<const ExportFormat> export_formats() { return kFormats; }

std::string every_export_format(const std::string& between) {
  std::vector<std::string> kinds;
  for (const auto& rows : rows_by_extension()) {
    std::vector<std::string> sounds;
    for (const ExportFormat* r : rows) sounds.emplace_back(r->audio->label);
    kinds.push_back(std::string(rows.front()->extension) + " (" + rows.front()->video->label + between +
                    listed(sounds) + ")");
  }
  return listed(kinds);
}

std::vector<std::string> export_sound_names() {
  std::vector<std::string> names;
  for (const ExportFormat& f : kFormats) {
    if (std::find(names.begin(), names.end(), f.audio->name) == names.end()) names.emplace_back(f.audio->name);
  }
  return names;
}

std::string export_sound_choices() {
  std::string text;
  for (const auto& rows : rows_by_extension()) {
    if (rows.size() < 2) continue;
    text += (text.empty() ? "" : "; ") + std::string(rows.front()->extension) + ": " + sounds_of(rows);
  }
  return text;
}

std::optional<ExportFormat> export_format_for(const std::filesystem::path& file, const std::string& audio,
                                              std::string& error) {
  const std::string extension = lower(file.extension().string());
  const std::vector<const ExportFormat*> rows = rows_for(extension);
  if (rows.empty()) {
    error = (extension.empty() ? std::string("a video file's name")
                               : "a " + extension + " file is not one we make; the name") +
            " must end in " + every_export_format(" and ");
    return std::nullopt;
  }
  if (audio.empty()) return *rows.front();
  for (const ExportFormat* r : rows) {
    if (audio == r->audio->name) return *r;
  }
  error = "a " + extension + " file takes its sound as " + sounds_of(rows) + ", not " + audio;
  return std::nullopt;
}

}  // namespace host
