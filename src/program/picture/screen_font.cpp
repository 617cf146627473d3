#include "program/picture/screen_font.h"

#include <algorithm>

#include "program/gfx/kit.h"

void install_screen_font() { std::ranges::copy(ScreenFont, kit_current_font().begin()); }
