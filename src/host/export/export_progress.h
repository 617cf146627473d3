#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace machine {
class Trace;
}

namespace host {

// What the export knows of the show ahead: each song of the song list, with
// its length when the song file gives it.
struct PlannedSong {
  std::string file;  // "CANON.CMF"
  std::optional<double> seconds;
};

// Where the export stands: machine time done, the songs begun (their start
// times), and how fast it goes.
struct ProgressState {
  double machine_seconds = 0;
  double wall_seconds = 0;
  std::vector<double> song_starts;
  std::string song;     // the current song's file
  bool ended = false;   // the show has ended whole: its length is known
  int sound_parts = 0;  // the parts the sound is rendered in so far; 0: with the machine
};

// "sound in 9 parts", or that the sound was not cut.
std::string sound_parts_text(int parts);

// The show's whole length as the songs let it be guessed: the songs still to
// play, and between them the time the show takes around a song (fades,
// announcement), as measured so far. Nothing when a song's length is unknown.
std::optional<double> estimated_length(const ProgressState& state, const std::vector<PlannedSong>& plan);

// "4:07", "1:02:03".
std::string clock_text(double seconds);

// One line of progress: a bar (for a terminal), or a plain line.
std::string progress_bar(const ProgressState& state, const std::vector<PlannedSong>& plan);
std::string progress_line(const ProgressState& state, const std::vector<PlannedSong>& plan);

// The export's progress on standard error: a bar redrawn in place on a
// terminal, a line a song otherwise, nothing with --quiet. It follows the
// show through the machine's trace (the songs started, the show's own
// console lines, before which the bar is cleared).
class ExportProgress {
 public:
  enum class Style { bar, lines, none };
  static Style style_for(bool quiet, std::FILE* out);

  ExportProgress(Style style, std::FILE* out, std::vector<PlannedSong> plan);
  // Follows the show's events; `now` gives the machine time in seconds.
  void follow(machine::Trace& trace, std::function<double()> now);
  // Where the sound is rendered apart from the machine: how far and in how
  // many parts; it must outlive this.
  class Sound {
   public:
    virtual ~Sound() = default;
    virtual int parts() const = 0;
    virtual double seconds_done() const = 0;  // handed on to the encoder
  };
  void follow_sound(const Sound& sound) { sound_ = &sound; }

  // At every wait of the machine: redrawn at most a few times a second.
  void update(double machine_seconds);
  // Removes the bar, so that a line can be written.
  void clear();
  // The show has ended: whole, the bar is drawn full at the show's own
  // length and left standing; stopped short, it is removed.
  void finish(bool whole);
  const ProgressState& state() const { return state_; }
  Style style() const { return style_; }

 private:
  void song_started();
  void see_sound();
  double wall_seconds() const;

  Style style_;
  std::FILE* out_;
  std::vector<PlannedSong> plan_;
  ProgressState state_;
  std::function<double()> now_;
  const Sound* sound_ = nullptr;
  std::string last_opened_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double next_draw_ = 0;
  bool drawn_ = false;
};

}  // namespace host
