#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/now_playing.h"
#include "machine/host_face.h"

namespace host {

// A chapter of the video: where it starts (seconds of machine time) and its
// name.
struct Chapter {
  double start = 0;
  std::string title;
};

// The show's chapters, followed from the machine's trace: the title screen
// from the start, then one for every song that is shown, from where its
// picture begins to fade in, named as the show announces it
// ("3. Greensleeves - Traditional"). A song the show refuses (it shows no
// picture and plays nothing) has none.
class ChapterMarks {
 public:
  static constexpr const char* kTitleScreen = "Title screen";

  // Watches `trace`; `now` gives the machine's time in seconds.
  void follow(machine::Trace& trace, std::function<double()> now);
  // One event of the trace at `seconds`.
  void see(std::string_view ev, std::span<const machine::Trace::Field> fields, double seconds);
  std::vector<Chapter> chapters() const;

 private:
  NowPlaying song_{0, nullptr};
  std::function<double()> now_;
  mutable std::mutex mutex_;
  std::vector<Chapter> chapters_{{0, kTitleScreen}};
  int chaptered_ = 0;           // the song number of the last chapter
  bool picture_drawn_ = false;  // for the song last opened, not yet playing
};

}  // namespace host
