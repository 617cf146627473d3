#include "host/sdl/pc_key_code.h"

#include <gtest/gtest.h>

namespace {

TEST(PcKeyCode, KeysGiveTheKeystrokesOfAPcKeyboard) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    Uint16 mod;
    machine::KeyCode want;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x011B},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 0x3920},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LSHIFT, 0x3920},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 0x0F09},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0x4800},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 0x5000},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 0x4B00},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 0x4D00},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, 0x3F00},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, 0x4400},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, 0x8500},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 0x8600},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 0x4700},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, 0x5300},
      {SDL_SCANCODE_P, SDLK_p, KMOD_NONE, 0x1970},
      {SDL_SCANCODE_P, SDLK_p, KMOD_LSHIFT, 0x1950},
      {SDL_SCANCODE_P, SDLK_p, KMOD_CAPS, 0x1950},
      {SDL_SCANCODE_P, SDLK_p, KMOD_CAPS | KMOD_RSHIFT, 0x1970},
      {SDL_SCANCODE_S, SDLK_s, KMOD_NONE, 0x1F73},
      {SDL_SCANCODE_C, SDLK_c, KMOD_NONE, 0x2E63},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 0x2E03},
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0x1E61},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, 0x2C7A},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 0x1061},  // AZERTY: the key's place, the layout's letter
      {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, 0x0231},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, 0x0221},
      {SDL_SCANCODE_0, SDLK_0, KMOD_NONE, 0x0B30},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, 0x0C2D},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, 0x353F},
  };
  for (const Case& c : cases) {
    const auto got = host::pc_key_code(c.sc, c.sym, c.mod);
    ASSERT_TRUE(got) << SDL_GetScancodeName(c.sc);
    EXPECT_EQ(*got, c.want) << SDL_GetScancodeName(c.sc) << " mod " << c.mod << ": got " << std::hex << *got;
  }
}

TEST(PcKeyCode, ModifiersAloneAndUnknownKeysGiveNothing) {
  EXPECT_FALSE(host::pc_key_code(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
  EXPECT_FALSE(host::pc_key_code(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
  EXPECT_FALSE(host::pc_key_code(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE));
  EXPECT_FALSE(host::pc_key_code(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE));
  // A letter key whose layout gives no ASCII character.
  EXPECT_FALSE(host::pc_key_code(SDL_SCANCODE_2, 0xE9, KMOD_NONE));
}

}  // namespace
