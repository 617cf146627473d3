#include "host/export/chapters.h"

namespace host {

namespace {

// The FM driver's function that starts a song's music.
constexpr int kPlay = 6;

std::string chapter_title(int number, const std::string& announcement) {
  return std::to_string(number) + ". " + announcement;
}

}  // namespace

void ChapterMarks::follow(machine::Trace& trace, std::function<double()> now) {
  now_ = std::move(now);
  trace.watch([this](std::string_view ev, std::span<const machine::Trace::Field> fields) {
    see(ev, fields, now_ ? now_() : 0);
  });
}

void ChapterMarks::see(std::string_view ev, std::span<const machine::Trace::Field> fields, double seconds) {
  song_.see(ev, fields);
  const int number = song_.song_number();
  if (number == 0) return;  // the title screen's picture, before the songs
  std::lock_guard lock(mutex_);
  const auto start = [&] {
    chaptered_ = number;
    chapters_.push_back({seconds, chapter_title(number, song_.announcement())});
  };
  if (ev == "gif" && number != chaptered_) {
    // The song's picture is drawn on a blanked screen, which is turned on
    // as its fade in starts.
    picture_drawn_ = true;
  } else if (ev == "screen" && picture_drawn_ && number != chaptered_) {
    const machine::Trace::Field* on = machine::Trace::find(fields, "on");
    if (on != nullptr && on->boolean) start();
  } else if (ev == "fm") {
    const machine::Trace::Field* fn = machine::Trace::find(fields, "fn");
    if (fn == nullptr || fn->number != kPlay) return;
    // Its title is drawn once the picture stands: the name until then is
    // the file's. A song whose picture never came starts with its music.
    if (number != chaptered_ && picture_drawn_) start();
    if (number == chaptered_) chapters_.back().title = chapter_title(number, song_.announcement());
    picture_drawn_ = false;
  }
}

std::vector<Chapter> ChapterMarks::chapters() const {
  std::lock_guard lock(mutex_);
  return chapters_;
}

}  // namespace host
