#include "host/now_playing.h"

#include <optional>

#include "machine/host_face.h"

namespace host {

namespace {

using Field = machine::Trace::Field;

// What the show draws before a song's title and its composer, and where.
constexpr std::string_view kTitleLeadIn = "Kai Twpa =a /e\\w<e to... ";
constexpr std::string_view kComposerLeadIn = " apto tome ";
constexpr int kTitleX = 50, kTitleY = 100;
constexpr int kComposerX = 70, kComposerY = 116;

// The FM driver's functions that start, stop, reset, pause and resume the
// music, and the one that registers the status byte (the end of a line).
constexpr int kRegisterStatus = 1, kPlay = 6, kStop = 7, kReset = 8, kPause = 9, kResume = 10;

std::string text_of(std::span<const Field> fields, std::string_view key) {
  const Field* f = machine::Trace::find(fields, key);
  return f != nullptr ? f->text : std::string();
}

std::optional<int> number_of(std::span<const Field> fields, std::string_view key) {
  const Field* f = machine::Trace::find(fields, key);
  if (f == nullptr) return std::nullopt;
  return static_cast<int>(f->number);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char a = text[text.size() - end.size() + i];
    const char b = end[i];
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

// The show's bytes as readable text, without the blanks around them.
std::string readable(std::string_view bytes) {
  const auto first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = bytes.find_last_not_of(' ');
  return machine::cp437_to_utf8(bytes.substr(first, last - first + 1));
}

}  // namespace

void NowPlaying::see(std::string_view ev, std::span<const Field> fields) {
  std::unique_lock lock(mutex_);
  if (ev == "open") {
    const std::string name = text_of(fields, "name");
    const Field* ok = machine::Trace::find(fields, "ok");
    if (ends_with_ignoring_case(name, "DIR.TXT") && ok != nullptr && ok->boolean) in_song_list_ = true;
    // Every line of the song list that names a song opens its file once.
    if (in_song_list_ && ends_with_ignoring_case(name, ".CMF")) {
      ++number_;
      file_ = name;
      title_.clear();
      composer_.clear();
    }
  } else if (ev == "draw_text") {
    const int x = number_of(fields, "x").value_or(-1);
    const int y = number_of(fields, "y").value_or(-1);
    const std::string text = text_of(fields, "text");
    if (x == kTitleX && y == kTitleY && text.starts_with(kTitleLeadIn)) title_ = text.substr(kTitleLeadIn.size());
    if (x == kComposerX && y == kComposerY && text.starts_with(kComposerLeadIn))
      composer_ = text.substr(kComposerLeadIn.size());
  } else if (ev == "fm") {
    const int fn = number_of(fields, "fn").value_or(-1);
    if (fn == kPlay) {
      playing_ = true;
      paused_ = false;
      ++played_;
      const std::string count =
          listed_ >= number_ ? std::to_string(number_) + "/" + std::to_string(listed_) : std::to_string(number_);
      const std::string line = "Playing " + count + ": " + song_locked(true);
      lock.unlock();
      say(line);
    } else if (fn == kPause && playing_) {
      paused_ = true;
    } else if (fn == kResume) {
      paused_ = false;
    } else if (fn == kStop || fn == kReset || fn == kRegisterStatus) {
      playing_ = paused_ = false;
    }
  } else if (ev == "exit") {
    // Before the song list the show says itself why it ends, unless the
    // user stopped it (closed the window, Ctrl+C) on the title screen.
    const std::string reason = text_of(fields, "reason");
    if (!in_song_list_ && reason != "window closed" && reason != "signal") return;
    std::string line = "End of the show";
    if (reason != "normal end") line += " (" + reason + ")";
    const int of = listed_ > 0 ? listed_ : played_;
    line += ": played " + std::to_string(played_) + (listed_ > 0 ? " of " + std::to_string(listed_) : std::string()) +
            (of == 1 ? " song." : " songs.");
    lock.unlock();
    say(line);
  }
}

std::string NowPlaying::song_locked(bool with_composer) const {
  // A song without a title of its own has its base name drawn in its place.
  const std::string base = file_.size() > 4 ? file_.substr(0, file_.size() - 4) : file_;
  const std::string title = readable(title_);
  if (title.empty() || title_ == base) return readable(file_);
  std::string out = title;
  const std::string composer = readable(composer_);
  if (with_composer && !composer.empty()) out += ", " + composer;
  return out + " (" + readable(file_) + ")";
}

std::string NowPlaying::window_title() const {
  std::lock_guard lock(mutex_);
  if (!playing_) return "TAMBRIX";
  return "TAMBRIX - " + song_locked(false) + (paused_ ? " - paused" : "");
}

int NowPlaying::song_number() const {
  std::lock_guard lock(mutex_);
  return number_;
}

std::string NowPlaying::announcement() const {
  std::lock_guard lock(mutex_);
  const std::string title = readable(title_);
  if (title.empty()) return readable(file_);
  const std::string composer = readable(composer_);
  return composer.empty() ? title : title + " - " + composer;
}

void NowPlaying::say(const std::string& line) const {
  if (out_ == nullptr) return;
  std::fputs((line + "\n").c_str(), out_);
  std::fflush(out_);
}

}  // namespace host
