#include "host/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "format/png/png_file.h"

namespace host {

Recorder::Recorder(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::lock_guard lock(sound_mutex_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (!std::filesystem::is_directory(dir_, ec)) {
    error_ = "cannot make the folder " + dir_.string();
    failed_.store(true);
    return;
  }
  if (!wav_.open(dir_ / kSoundFile, machine::kMixRate)) {
    error_ = wav_.error();
    failed_.store(true);
  }
}

Recorder::~Recorder() {
  std::lock_guard lock(sound_mutex_);
  if (!wav_.finish() && !failed_.load()) fail_locked(wav_.error());
}

bool Recorder::can_record_into(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot make the folder " + dir.string() + (ec ? ": " + ec.message() : std::string(": not a folder"));
    return false;
  }
  const std::filesystem::path probe = dir / (".tambrix-probe-" + std::to_string(getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write into " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string Recorder::error() const {
  std::lock_guard lock(sound_mutex_);
  return error_;
}

void Recorder::fail_locked(const std::string& why) {
  if (failed_.exchange(true)) return;
  error_ = why;
  wav_.finish();
  std::fprintf(stderr, "tambrix: recording stopped: %s\n", why.c_str());
}

void Recorder::write(std::span<const float> mono) {
  if (failed_.load()) return;
  std::lock_guard lock(sound_mutex_);
  if (!failed_.load() && !wav_.write(mono)) fail_locked(wav_.error());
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
  if (!ok()) return;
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
  const std::filesystem::path file = dir_ / frame_name(now);
  if (!png::write_file(file, {.width = image.width, .height = image.height, .pixels = image.rgb}, why)) {
    // What was written of it is no picture.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::lock_guard lock(sound_mutex_);
    fail_locked(why);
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
  if (!wav_.finish() && !failed_.load()) fail_locked(wav_.error());
}

}  // namespace host
