#pragma once

#include <array>
#include <cstdint>
#include <string>

// The picture file names from GIF.TXT, with the number of the next one to
// present. Slots count from 1; `names[n - 1]` is slot n.
struct PictureList {
  static constexpr int kSlots = 99;
  std::array<std::string, kSlots> names{};
  std::int32_t picture_count = 0;
  std::int32_t picture_cursor = 1;

  std::string& slot(std::int32_t n) { return names[static_cast<std::size_t>(n - 1)]; }
};

// The program-wide variables of the show.
struct ShowState {
  static constexpr std::size_t kPictureNameLength = 64;

  PictureList pictures;
  std::int32_t title_shown = 0;
  std::string picture_name = std::string(kPictureNameLength, ' ');
  std::array<std::uint8_t, 768> picture_palette{};
  std::int16_t saved_video_mode = 0;
};

ShowState& show_state();
void reset_show_state();

// Every assignment fills the 64-character field up with blanks or cuts it.
void set_picture_name(const std::string& name);
