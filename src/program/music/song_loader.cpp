#include "program/music/song_loader.h"

#include <utility>

#include "machine/runtime/runtime.h"
#include "program/drivers/dos_gate.h"
#include "program/music/doscall.h"
#include "program/music/song_image.h"

std::uint16_t load_song_file(std::string& name, std::uint16_t& segment, std::uint16_t& offset) {
  auto& rt = rt::current();
  std::uint16_t handle = dos_open_for_reading(name);
  if (handle == 0) {
    rt.print_line("Open " + name + "error.");
    return 0;
  }
  SongImage& image = song_buffer();
  image.file_length = dos_file_length(handle);
  // A file longer than the song buffer is refused before anything is read,
  // so that nothing lands beyond the buffer.
  if (std::cmp_greater(image.file_length, kSongCapacity)) {
    rt.print_line("File too long.");
    dos_close_file(handle);
    return 0;
  }
  std::int32_t remaining = image.file_length;
  std::uint16_t result = dos_read_into(handle, segment, offset, remaining);
  if (result == 0) rt.print_line("Read file error.");
  dos_close_file(handle);
  return result;
}
