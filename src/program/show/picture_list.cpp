#include "program/show/picture_list.h"

#include "machine/runtime/runtime.h"
#include "program/show/show_state.h"

std::optional<std::string> picture_name_from_line(const std::string& line) {
  constexpr std::size_t kWidth = 80;
  std::string field = line.substr(0, kWidth);
  field.resize(kWidth, ' ');
  // Both searches start at the second character; a "GIF" at the very start
  // does not count.
  if (field.find("GIF", 1) == std::string::npos) return std::nullopt;
  const std::size_t blank = field.find(' ', 1);
  if (blank == std::string::npos) return std::nullopt;
  return field.substr(0, blank) + ".GIF";
}

void load_picture_list() {
  auto& rt = rt::current();
  PictureList& list = show_state().pictures;
  const int file = rt.open_input("GIF.TXT");
  std::int32_t stored = 0;
  while (!rt.eof(file)) {
    const std::string line = rt.line_input(file);
    auto name = picture_name_from_line(line);
    if (name && stored < PictureList::kSlots) list.slot(++stored) = std::move(*name);
  }
  list.picture_count = stored;
  list.picture_cursor = 1;
  rt.close(file);
}
