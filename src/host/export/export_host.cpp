/*
 * Runs a show on machine time and writes its picture and sound into one video file. Before the
 * show, prepare opens the output and both encoders; run then connects the machine's trace and
 * sound to the progress, the chapters and the session. When the show ends, the plan's finish
 * callback closes the sound and the session in turn, and write_file completes the file and gives
 * it its name. The file, muxer and encoders are members that outlast run, while the session and
 * its listeners are locals of it.
 */
#include "host/export/export_host.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "files/safe_file.h"
#include "host/export/audio_encoder.h"
#include "host/export/chapters.h"
#include "host/export/export_format.h"
#include "host/export/export_session.h"
#include "host/export/muxer.h"
#include "host/export/title_key.h"
#include "host/export/video_encoder.h"
#include "host/parallel_sound.h"
#include "host/run_machine.h"
#include "host/stop_signals.h"

namespace host {

namespace {

// Counts a million bytes to the megabyte: 12,345,678 gives "12.3 MB".
std::string megabytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Where the video of a show that failed goes when FILE is already there:
// "show.mp4" -> "show-failed.mp4".
std::filesystem::path failed_name(const std::filesystem::path& file) {
  // Only the last extension is split off: "a.b.mp4" becomes "a.b-failed.mp4".
  std::filesystem::path name = file.stem();
  name += "-failed";
  name += file.extension();
  return file.parent_path() / name;
}

// The progress's view of the sound rendered apart.
class SoundProgress final : public ExportProgress::Sound {
 public:
  explicit SoundProgress(const ParallelSound& sound) : sound_(sound) {}
  int parts() const override { return sound_.parts(); }
  double seconds_done() const override { return sound_.seconds_done(); }

 private:
  // Not owned: the ParallelSound must outlive this view, so run declares it first.
  const ParallelSound& sound_;
};

class ExportHost : public Host {
 public:
  explicit ExportHost(ExportOptions options) : options_(std::move(options)) {}

  bool prepare(std::string& error) {
    // Our own lines say what failed; FFmpeg's notes and warnings stay quiet.
    av_log_set_level(AV_LOG_ERROR);
    const auto format = export_format_for(options_.file, options_.audio, error);
    // Both checks come before the file is created, so a format that cannot be made leaves nothing
    // on disk.
    if (!format || !format_available(*format, error)) return false;
    if (!file_.create(options_.file, error) || !muxer_.open(format->muxer, file_, error)) return false;
    // Out-of-range scales are clamped, not refused: 9 is used as 4, which makes 640x480 into
    // 2560x1920.
    const int scale = std::clamp(options_.scale, 1, kMaxExportScale);
    // Known only once the muxer is open, and needed as the encoders open, which fixes the order of
    // these steps.
    const bool global = muxer_.wants_global_header();
    if (!video_.open(*format->video, machine::Vga::kWidth * scale, machine::Vga::kHeight * scale, options_.rate, global,
                     options_.chip.threads, error) ||
        !audio_.open(*format->audio, machine::kMixRate, global, options_.chip.threads, error)) {
      return false;
    }
    // The streams are made from the encoders' opened contexts, and the header is written once both
    // have been added.
    video_index_ = muxer_.add_stream(video_.context());
    audio_index_ = muxer_.add_stream(audio_.context());
    if (video_index_ < 0 || audio_index_ < 0) {
      error = "out of memory";
      return false;
    }
    return muxer_.write_header(format->muxer_options, error);
  }

  machine::ExitStatus run(machine::Machine& machine, const std::function<void()>& program) override {
    const machine::HostFace face(machine);
    if (options_.title_seconds) leave_title_after(face, machine::seconds_to_ticks(*options_.title_seconds));
    ExportProgress progress(ExportProgress::style_for(options_.quiet, stderr), stderr, options_.plan);
    progress.follow(face.trace(), [face] { return machine::ticks_to_seconds(face.timeline().now()); });
    ChapterMarks chapters;
    chapters.follow(face.trace(), [face] { return machine::ticks_to_seconds(face.timeline().now()); });

    ExportSession session(face, FrameGrid(options_.rate), video_, audio_, progress);
    video_.start(muxer_, video_index_);
    audio_.start(muxer_, audio_index_);
    // Declared outside the branch so that both last until run_machine returns; the timeline and
    // the progress refer to them during the show.
    std::optional<ParallelSound> parallel;
    std::optional<SoundProgress> sound_progress;
    if (const ChipThreads& chip = options_.chip; chip.score != nullptr) {
      parallel.emplace(*chip.score, face.timeline().samples_rendered(), session, chip.opl, chip.threads);
      progress.follow_sound(sound_progress.emplace(*parallel));
      // With a score, sound goes from the timeline to the parallel renderer and on to the session;
      // without one, the session is the sink itself.
      face.timeline().set_sink(&*parallel);
    } else {
      face.timeline().set_sink(&session);
    }
    const auto started = std::chrono::steady_clock::now();
    RunPlan plan;
    plan.pacer = &session;
    // Ctrl+C ends the show at its next wait (run_machine); what was made
    // so far becomes the video.
    plan.finish = [&](machine::ExitStatus status) {
      const double seconds = machine::ticks_to_seconds(face.timeline().now());
      // The parallel sound feeds the session, so it has to finish first.
      if (parallel) parallel->finish();
      session.finish();
      // The frame count is read after the session's finish, and the chapters are set before
      // write_file finishes the muxer.
      muxer_.set_chapters(chapters.chapters(), FrameGrid(options_.rate).seconds_of(session.frames()));
      // The sink is a local of run, so the timeline must let go of it before run returns.
      face.timeline().set_sink(nullptr);
      // Only a whole export draws the full bar; otherwise the bar is cleared, and the message from
      // write_file starts on a clean line.
      progress.finish(status == machine::ExitStatus::normal && !StopSignals::raised() && !video_.failed() &&
                      !audio_.failed());
      return write_file(status, seconds, started, parallel ? parallel->parts() : 0);
    };
    return run_machine(machine, plan, program);
  }

 private:
  // The video made whole and given its name, and what was made said; the
  // status of the run.
  machine::ExitStatus write_file(machine::ExitStatus status, double seconds,
                                 std::chrono::steady_clock::time_point started, int sound_parts) {
    std::string error;
    // If both encoders failed, only the picture's error is reported.
    if (video_.failed()) {
      error = video_.error();
    } else if (audio_.failed()) {
      error = audio_.error();
    }
    // A show that failed never takes the place of a video already there:
    // its clip goes beside it.
    const bool failed = status == machine::ExitStatus::fatal && !StopSignals::raised();
    // symlink_status does not follow links, so even a link to a missing target counts as a file
    // already there.
    const std::filesystem::path written =
        failed && std::filesystem::exists(std::filesystem::symlink_status(options_.file)) ? failed_name(options_.file)
                                                                                          : options_.file;
    // The order matters: an encoder's error skips both calls, and a muxer that cannot finish skips
    // the commit, so the name is given only after everything before it succeeded.
    if (!error.empty() || !muxer_.finish(error) || !file_.commit_as(written.filename().string(), error)) {
      file_.abandon();
      std::fprintf(stderr, "tambrix: export failed: %s; %s was not written\n", error.c_str(), written.c_str());
      return machine::with_output_failure(status);
    }
    // A signal is tested first; it also makes failed false, so the clip goes under the name asked
    // for.
    if (StopSignals::raised()) {
      std::fprintf(stderr, "tambrix: stopped by a signal; %s holds the show's first %s\n", options_.file.c_str(),
                   clock_text(seconds).c_str());
    } else if (failed && written != options_.file) {
      std::fprintf(stderr,
                   "tambrix: the show ended on a failure after %s; %s is kept as it was, and %s shows the show as far "
                   "as it went\n",
                   clock_text(seconds).c_str(), options_.file.c_str(), written.c_str());
    } else if (failed) {
      std::fprintf(stderr, "tambrix: the show ended on a failure after %s; %s shows it as far as it went\n",
                   clock_text(seconds).c_str(), options_.file.c_str());
    } else {
      report(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), sound_parts);
    }
    // A written file leaves the show's own status as it was, so a failed show still reports its
    // failure.
    return status;
  }

  void report(double seconds, double wall, int sound_parts) const {
    if (options_.quiet) return;
    std::error_code ec;
    // With ec, a size that cannot be read prints as "?" instead of throwing.
    const std::uintmax_t bytes = std::filesystem::file_size(options_.file, ec);
    std::fprintf(stderr, "tambrix: wrote %s: %s of video, %s", options_.file.c_str(), clock_text(seconds).c_str(),
                 ec ? "?" : megabytes(bytes).c_str());
    // A 600 s show made in 20 s prints "in 20.0 s (30x real time)"; the test keeps the division
    // from a zero time.
    if (wall > 0) std::fprintf(stderr, ", in %.1f s (%.0fx real time)", wall, seconds / wall);
    if (sound_parts > 0) {
      std::fprintf(stderr, "; %s", sound_parts_text(sound_parts).c_str());
      // Up to two parts means the sound was not cut (see sound_parts_text), so a thread count
      // would say nothing; zero parts means it was not rendered apart.
      if (sound_parts > 2) std::fprintf(stderr, " on %d threads", options_.chip.threads);
    }
    std::fputs("\n", stderr);
  }

  ExportOptions options_;
  // Members are destroyed in reverse order: the encoders go before the muxer they were started on,
  // and the muxer before the file it was opened on.
  files::SafeFile file_;
  Muxer muxer_;
  VideoEncoder video_;
  AudioEncoder audio_;
  int video_index_ = -1, audio_index_ = -1;
};

}  // namespace

std::unique_ptr<Host> make_export_host(const ExportOptions& options, std::string& error) {
  auto host = std::make_unique<ExportHost>(options);
  // On failure the half-prepared host is destroyed here, and the reason stays in error.
  if (!host->prepare(error)) return nullptr;
  return host;
}

}  // namespace host
