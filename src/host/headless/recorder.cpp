#include "host/headless/recorder.h"

#include <cinttypes>
#include <cstdio>

#include "host/headless/png_file.h"
#include "machine/pc/vga.h"

namespace host {

Recorder::Recorder(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (!std::filesystem::is_directory(dir_, ec)) {
    error_ = "cannot make the folder " + dir_.string();
    return;
  }
  if (!wav_.open(dir_ / kSoundFile, machine::kMixRate)) error_ = "cannot create " + (dir_ / kSoundFile).string();
}

Recorder::~Recorder() {
  std::lock_guard lock(sound_mutex_);
  wav_.finish();
}

void Recorder::write(std::span<const float> mono) {
  std::lock_guard lock(sound_mutex_);
  wav_.write(mono);
}

std::string Recorder::frame_name(machine::Ticks now) {
  // To the nearest millisecond: a frame made at milliseconds(n) is named n.
  const machine::Ticks t = std::max<machine::Ticks>(now, 0);
  const machine::Ticks total_ms = (t * 1000 + machine::kTicksPerSecond / 2) / machine::kTicksPerSecond;
  const machine::Ticks seconds = total_ms / 1000;
  const machine::Ticks ms = total_ms % 1000;
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06" PRId64 ".%03" PRId64 ".png", seconds, ms);
  return name;
}

void Recorder::check(const machine::Vga& vga, machine::Ticks now) {
  // Read the version before the picture: a change made while rendering
  // leaves a newer version for the next look.
  const std::uint64_t version = vga.version.load(std::memory_order_acquire);
  if (seen_version_ == version) return;
  seen_version_ = version;
  render_screen(vga, scratch_);
  offer(scratch_, now);
}

void Recorder::offer(const RgbImage& image, machine::Ticks now) {
  if (!ok() || last_written_ == image) return;
  std::string why;
  if (!write_png(dir_ / frame_name(now), image, why)) {
    std::fprintf(stderr, "tambrix: recording stopped: %s\n", why.c_str());
    error_ = why;
    return;
  }
  last_written_ = image;
  ++frames_written_;
}

void Recorder::finish(const machine::Vga& vga, machine::Ticks now) {
  if (finished_) return;
  finished_ = true;
  check(vga, now);
  std::lock_guard lock(sound_mutex_);
  wav_.finish();
}

}  // namespace host
