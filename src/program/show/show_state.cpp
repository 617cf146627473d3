#include "program/show/show_state.h"

namespace {
ShowState g_show_state;
}

ShowState& show_state() { return g_show_state; }

void reset_show_state() { g_show_state = ShowState{}; }

void set_picture_name(const std::string& name) {
  std::string field = name.substr(0, ShowState::kPictureNameLength);
  field.resize(ShowState::kPictureNameLength, ' ');
  g_show_state.picture_name = field;
}
