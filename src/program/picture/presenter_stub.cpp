// Placeholder until the picture presenter lands.
#include "program/picture/presenter.h"
#include "program/picture/screen_font.h"

const std::array<std::uint8_t, 4098> ScreenFont{8, 16};
void install_screen_font() {}
void show_next_picture() {}
void reveal_picture() {}
void hide_picture() {}
