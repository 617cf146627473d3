#pragma once

#include <SDL.h>

#include <optional>

#include "machine/host_face.h"

namespace host {

// The keystroke a PC's BIOS would buffer for a key pressed on this keyboard:
// the PC scan code of the key's position, with the character of the key in
// the current layout (shift and caps lock for letters, a US keyboard's shift
// for the rest), or 0 for cursor and function keys. Nothing for keys a PC
// keyboard does not give a keystroke for (modifiers alone, for instance).
std::optional<machine::KeyCode> pc_key_code(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

}  // namespace host
