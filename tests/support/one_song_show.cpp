#include "support/one_song_show.h"

#include <string>

#include "format/gif87a/gif87a.h"
#include "support/listing_line.h"

namespace testing_support {

void write_show(const TempFolder& show, const std::vector<ListedSong>& songs) {
  gif87a::Picture p;
  p.width = 8;
  p.height = 8;
  p.colour_bits = 1;
  p.palette = {0, 0, 0, 250, 250, 250};
  p.pixels.assign(64, 1);
  const auto picture = gif87a::encode(p);
  show.write("PLAY.IMG", picture);
  show.write("PIC.GIF", picture);
  show.write("GIF.TXT", listing_line("PIC", "GIF", 100) + "\r\n");
  std::string list;
  for (const ListedSong& song : songs) {
    list += listing_line(song.base, "CMF", 100) + "\r\n";
    show.write(song.base + ".CMF", song.bytes);
  }
  show.write("DIR.TXT", list);
}

void write_one_song_show(const TempFolder& show, const std::vector<std::uint8_t>& song) {
  write_show(show, {{"SONG", song}});
}

}  // namespace testing_support
