#include "host/export/export_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "machine/host_face.h"
#include "text/ascii.h"

namespace host {

namespace {

// Before two songs have been seen: a guess at what the show spends around
// a song (the fades, the new picture, the announcement).
constexpr double kGuessedTimeAroundASong = 8;
constexpr double kDrawsPerSecond = 8;
constexpr int kBarWidth = 20;

std::string fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

double speed_of(const ProgressState& s) { return s.wall_seconds > 0 ? s.machine_seconds / s.wall_seconds : 0; }

std::string song_text(const ProgressState& s, const std::vector<PlannedSong>& plan) {
  if (s.song_starts.empty()) return "title";
  std::string text = "song " + std::to_string(s.song_starts.size());
  if (!plan.empty()) text += "/" + std::to_string(plan.size());
  if (!s.song.empty()) text += " " + s.song;
  return text;
}

std::string speed_text(const ProgressState& s) {
  const double speed = speed_of(s);
  return speed > 0 ? fixed(speed, speed < 10 ? 1 : 0) + "x" : "";
}

// How the sound is cut so far, once there is something to say: it is cut
// at each song but the first, and a show of one song is not cut at all.
std::string sound_note(const ProgressState& s, const std::vector<PlannedSong>& plan) {
  if (s.sound_parts > 2 || (s.sound_parts > 0 && plan.size() == 1)) return sound_parts_text(s.sound_parts);
  return "";
}

bool is_song_file(const std::string& name) {
  if (name.size() < 4) return false;
  return text::ascii_upper(name.substr(name.size() - 4)) == ".CMF";
}

}  // namespace

// The part before the first song (the title) holds no music, so a show of
// one song is not cut.
std::string sound_parts_text(int parts) {
  if (parts <= 2) return "sound not cut: one song, no point between songs to cut it at";
  return "sound in " + std::to_string(parts) + " parts";
}

std::optional<double> estimated_length(const ProgressState& s, const std::vector<PlannedSong>& plan) {
  if (plan.empty() || std::any_of(plan.begin(), plan.end(), [](const PlannedSong& p) { return !p.seconds; })) {
    return std::nullopt;
  }
  const std::size_t begun = std::min(s.song_starts.size(), plan.size());
  // What the show took around each song so far: from one song's end to the next one's start.
  double around = kGuessedTimeAroundASong;
  if (begun >= 2) {
    double sum = 0;
    for (std::size_t i = 0; i + 1 < begun; ++i) sum += s.song_starts[i + 1] - s.song_starts[i] - *plan[i].seconds;
    around = std::max(0.0, sum / static_cast<double>(begun - 1));
  }
  double left = 0;
  if (begun > 0) left += std::max(0.0, *plan[begun - 1].seconds - (s.machine_seconds - s.song_starts[begun - 1]));
  for (std::size_t i = begun; i < plan.size(); ++i) left += *plan[i].seconds + around;
  // The fade after the last song and the end of the show.
  left += around / 2;
  return s.machine_seconds + left;
}

std::string clock_text(double seconds) {
  const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

std::string progress_bar(const ProgressState& s, const std::vector<PlannedSong>& plan) {
  std::string line;
  const auto length = s.ended ? std::optional<double>(s.machine_seconds) : estimated_length(s, plan);
  if (length && *length > 0) {
    // A guess of the length may fall short: only the end is 100%.
    const double done = s.ended ? 1.0 : std::clamp(s.machine_seconds / *length, 0.0, 0.99);
    const int filled = static_cast<int>(done * kBarWidth);
    line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " + fixed(std::floor(done * 100), 0) +
           "%  " + clock_text(s.machine_seconds) + " / " + clock_text(*length);
  } else {
    line = clock_text(s.machine_seconds) + " of the show";
  }
  line += "  " + song_text(s, plan);
  if (const std::string parts = sound_note(s, plan); !parts.empty()) line += "  " + parts;
  if (const std::string speed = speed_text(s); !speed.empty()) {
    line += "  " + speed;
    if (length && !s.ended) line += "  " + clock_text((*length - s.machine_seconds) / speed_of(s)) + " left";
  }
  return line;
}

std::string progress_line(const ProgressState& s, const std::vector<PlannedSong>& plan) {
  std::string line = "tambrix: export at " + clock_text(s.machine_seconds);
  if (const auto length = estimated_length(s, plan)) line += " of about " + clock_text(*length);
  line += ": " + song_text(s, plan);
  if (const std::string speed = speed_text(s); !speed.empty()) line += " (" + speed + " real time)";
  if (s.sound_parts > 0 && plan.size() == 1) line += "; " + sound_parts_text(1);
  return line;
}

ExportProgress::Style ExportProgress::style_for(bool quiet, std::FILE* out) {
  if (quiet) return Style::none;
  return ::isatty(::fileno(out)) == 1 ? Style::bar : Style::lines;
}

ExportProgress::ExportProgress(Style style, std::FILE* out, std::vector<PlannedSong> plan)
    : style_(style), out_(out), plan_(std::move(plan)) {}

void ExportProgress::follow(machine::Trace& trace, std::function<double()> now) {
  now_ = std::move(now);
  trace.watch([this](std::string_view ev, std::span<const machine::Trace::Field> fields) {
    auto field = [&](std::string_view key) { return machine::Trace::find(fields, key); };
    if (ev == "print") {
      clear();
    } else if (ev == "open") {
      const auto* name = field("name");
      const auto* ok = field("ok");
      if (name != nullptr && ok != nullptr && ok->boolean && is_song_file(name->text)) last_opened_ = name->text;
    } else if (ev == "fm") {
      // The driver's function 6 starts a song's music.
      if (const auto* fn = field("fn"); fn != nullptr && fn->number == 6) song_started();
    }
  });
}

// Where the sound lags the machine (rendered apart), the bar shows as done
// what the sound has handed on to its encoder.
void ExportProgress::see_sound() {
  if (!sound_) return;
  state_.sound_parts = sound_->parts();
  state_.machine_seconds = std::min(state_.machine_seconds, sound_->seconds_done());
}

double ExportProgress::wall_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ExportProgress::song_started() {
  state_.machine_seconds = now_();
  state_.song_starts.push_back(state_.machine_seconds);
  if (sound_) state_.sound_parts = sound_->parts();
  state_.song = last_opened_;
  if (style_ == Style::lines) {
    state_.wall_seconds = wall_seconds();
    std::fprintf(out_, "%s\n", progress_line(state_, plan_).c_str());
    std::fflush(out_);
  }
}

void ExportProgress::update(double machine_seconds) {
  state_.machine_seconds = machine_seconds;
  if (style_ != Style::bar) return;
  see_sound();
  const double wall = wall_seconds();
  if (wall < next_draw_) return;
  next_draw_ = wall + 1 / kDrawsPerSecond;
  state_.wall_seconds = wall;
  std::fprintf(out_, "\r%s\033[K", progress_bar(state_, plan_).c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ExportProgress::finish(bool whole) {
  if (style_ != Style::bar || !whole) {
    clear();
    return;
  }
  state_.ended = true;
  state_.wall_seconds = wall_seconds();
  std::fprintf(out_, "\r%s\033[K\n", progress_bar(state_, plan_).c_str());
  std::fflush(out_);
  drawn_ = false;
}

void ExportProgress::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
  next_draw_ = 0;
}

}  // namespace host
