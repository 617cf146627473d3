#pragma once

#include <string>
#include <vector>

#include "demo/arrangement.h"
#include "format/cmf/cmf_writer.h"

namespace demo {

struct DemoSong {
  std::string file_name;  // 8.3, upper case
  cmf::Song song;
  double seconds = 0;  // playing time at the song's clock rate
};

// The header and music of a song from its arrangement, at 96 ticks a second.
DemoSong make_song(const std::string& file_name, const std::string& title, const std::string& composer,
                   std::vector<cmf::Instrument> instruments, const Arrangement& arrangement);

DemoSong ode_to_joy();
DemoSong greensleeves();
DemoSong frere_jacques();
DemoSong twinkle_twinkle();
DemoSong canon_in_d();
DemoSong amazing_grace();
DemoSong minuet_in_g();
DemoSong scarborough_fair();

std::vector<DemoSong> demo_songs();

}  // namespace demo
