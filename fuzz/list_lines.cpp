// The rules that turn list lines into names, and the runtime's line reading
// of a whole list file, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "program/music/song_sequence.h"
#include "program/show/picture_list.h"
#include "program/show/show_state.h"
#include "support/machine_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto name = picture_name_from_line(bytes)) {
    if (name->size() < 5 || name->size() > 83) __builtin_trap();
  }
  if (auto base = song_name_from_line(bytes)) {
    if (base->find(' ') != std::string::npos) __builtin_trap();
  }
  static testing_support::MachineFixture* m = [] {
    auto* fixture = new testing_support::MachineFixture();
    // The trace would grow with every run.
    fixture->pc().trace().keep_in_memory(false);
    return fixture;
  }();
  m->folder().write("GIF.TXT", bytes);
  m->run([] { load_picture_list(); });
  const PictureList& list = show_state().pictures;
  if (list.picture_count < 0 || list.picture_count > 99 || list.picture_cursor != 1) __builtin_trap();
  return 0;
}
