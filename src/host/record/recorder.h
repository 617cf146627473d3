#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "format/wav/wav_file.h"
#include "host/screen/screen_image.h"
#include "machine/host_face.h"

namespace host {

// --record DIR: a PNG of the screen whenever the visible picture changes,
// named by the machine time at which it was seen, and the whole mix as one
// WAV file.
class Recorder : public machine::SoundSink {
 public:
  static constexpr const char* kSoundFile = "sound.wav";

  // Creates the folder when it is missing; see ok().
  explicit Recorder(std::filesystem::path dir);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Makes the folder when it is missing and tries a file in it, before a
  // show starts: false, with the reason, when nothing could be recorded there.
  static bool can_record_into(const std::filesystem::path& dir, std::string& error);

  // False once recording failed: the folder could not be made, or a frame
  // or the sound could not be written. A failure stops the whole recording
  // with one line on standard error; the WAV keeps the samples written
  // before it, with a header that says so, and no frame is left half written.
  bool ok() const { return !failed_.load(); }
  std::string error() const;

  // The sound, from whichever thread renders it.
  void write(std::span<const float> mono) override;

  // Looks at the screen when the card says something may have changed, and
  // writes a frame if what it shows differs from the last frame written.
  void check(const machine::Vga& vga, machine::Ticks now);
  // The same with a screen already rendered (the window host renders it anyway).
  void offer(const RgbImage& image, machine::Ticks now);

  // The last look at the screen and the WAV header's final length.
  void finish(const machine::Vga& vga, machine::Ticks now);

  int frames_written() const { return frames_written_; }

  // frame-SSSSSS.mmm.png
  static std::string frame_name(machine::Ticks now);

 private:
  // Stops the recording: says why, once, and finishes the WAV. Called with
  // the sound lock held.
  void fail_locked(const std::string& why);

  std::filesystem::path dir_;
  mutable std::mutex sound_mutex_;  // the WAV and the error
  std::string error_;
  std::atomic<bool> failed_{false};
  format::WavFile wav_;
  std::optional<std::uint64_t> seen_version_;
  std::optional<RgbImage> last_written_;
  RgbImage scratch_;
  int frames_written_ = 0;
  bool finished_ = false;
};

}  // namespace host
