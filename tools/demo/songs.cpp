#include "demo/songs.h"

#include <stdexcept>

namespace demo {

DemoSong make_song(const std::string& file_name, const std::string& title, const std::string& composer,
                   std::vector<cmf::Instrument> instruments, const Arrangement& arrangement) {
  // Every part runs the whole song, rests included: a part of another length
  // is a slip in the score.
  for (const Part& part : arrangement.parts) {
    if (length_of(part.line) != length_of(arrangement.parts.front().line))
      throw std::logic_error(file_name + ": the part on channel " + std::to_string(part.channel) + " is " +
                             std::to_string(length_of(part.line)) + " sixteenths long, the first " +
                             std::to_string(length_of(arrangement.parts.front().line)));
  }
  DemoSong s;
  s.file_name = file_name;
  s.song.title = title;
  s.song.composer = composer;
  s.song.remarks = "Arranged for the TAMBRIX demo show";
  s.song.ticks_per_second = 96;
  s.song.ticks_per_quarter = static_cast<std::uint16_t>(4 * arrangement.sixteenth_ticks);
  s.song.tempo = static_cast<std::uint16_t>(96 * 60 / (4 * arrangement.sixteenth_ticks));
  s.song.instruments = std::move(instruments);
  s.song.music = music_of(arrangement);
  s.seconds = ticks_of(arrangement) / static_cast<double>(s.song.ticks_per_second);
  return s;
}

std::vector<DemoSong> demo_songs() {
  return {ode_to_joy(), greensleeves(),  frere_jacques(), twinkle_twinkle(),
          canon_in_d(), amazing_grace(), minuet_in_g(),   scarborough_fair()};
}

}  // namespace demo
