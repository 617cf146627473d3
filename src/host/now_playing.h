#pragma once

#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "machine/host_face.h"

namespace host {

// What the show is playing, followed from what the machine sees: the song's
// place in the song list, its file, its title and composer as the show draws
// them, and whether it is paused. It names the show and the song in the
// window's title, and writes one line to the terminal as each song starts
// and one when the show ends.
class NowPlaying {
 public:
  // `listed`: the songs that the song list names (0: not known); `out`:
  // where the lines go, or nowhere.
  NowPlaying(int listed, std::FILE* out) : listed_(listed), out_(out) {}

  // One event of the machine's trace.
  void see(std::string_view ev, std::span<const machine::Trace::Field> fields);

  // "TAMBRIX", "TAMBRIX - Amazing Grace (GRACE.CMF)", "... - paused".
  std::string window_title() const;
  // The song last opened: its place in the song list (from 1; 0 before the
  // first), and how the show announces it: "Greensleeves - Traditional",
  // "Amazing Grace" without a composer, "TWINKLE" (the base name the show
  // draws) without a title; the file's name before anything is drawn.
  int song_number() const;
  std::string announcement() const;

 private:
  // "Amazing Grace (GRACE.CMF)", or the file's name for a song without a
  // title of its own.
  std::string song_locked(bool with_composer) const;
  void say(const std::string& line) const;

  const int listed_;
  std::FILE* const out_;
  mutable std::mutex mutex_;
  bool in_song_list_ = false;
  int number_ = 0;  // of the song last opened, from 1
  int played_ = 0;
  std::string file_;
  std::string title_;     // as drawn, the show's bytes
  std::string composer_;  // as drawn, without its lead-in
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace host
