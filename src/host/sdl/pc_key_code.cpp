#include "host/sdl/pc_key_code.h"

#include <array>
#include <utility>

namespace host {

namespace {

constexpr std::array<std::uint8_t, 26> kLetterScan{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

machine::KeyCode code(std::uint8_t scan, std::uint8_t ascii) {
  return static_cast<machine::KeyCode>(scan << 8 | ascii);
}

// Keys that give a character of their own whatever the modifiers.
std::optional<machine::KeyCode> control_key(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_ESCAPE:
      return code(0x01, 0x1B);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return code(0x1C, 0x0D);
    case SDL_SCANCODE_BACKSPACE:
      return code(0x0E, 0x08);
    case SDL_SCANCODE_TAB:
      return code(0x0F, 0x09);
    case SDL_SCANCODE_SPACE:
      return code(0x39, 0x20);
    default:
      return std::nullopt;
  }
}

// Cursor, editing and function keys: the extended keystrokes, ASCII 0.
std::optional<std::uint8_t> extended_scan(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(0x3B + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_F11:
      return 0x85;
    case SDL_SCANCODE_F12:
      return 0x86;
    case SDL_SCANCODE_HOME:
      return 0x47;
    case SDL_SCANCODE_UP:
      return 0x48;
    case SDL_SCANCODE_PAGEUP:
      return 0x49;
    case SDL_SCANCODE_LEFT:
      return 0x4B;
    case SDL_SCANCODE_RIGHT:
      return 0x4D;
    case SDL_SCANCODE_END:
      return 0x4F;
    case SDL_SCANCODE_DOWN:
      return 0x50;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x51;
    case SDL_SCANCODE_INSERT:
      return 0x52;
    case SDL_SCANCODE_DELETE:
      return 0x53;
    default:
      return std::nullopt;
  }
}

// The scan codes of the keys that type a character.
std::optional<std::uint8_t> character_scan(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetterScan[static_cast<std::size_t>(s - SDL_SCANCODE_A)];
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(0x02 + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_MINUS:
      return 0x0C;
    case SDL_SCANCODE_EQUALS:
      return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0x1B;
    case SDL_SCANCODE_SEMICOLON:
      return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
      return 0x28;
    case SDL_SCANCODE_GRAVE:
      return 0x29;
    case SDL_SCANCODE_BACKSLASH:
      return 0x2B;
    case SDL_SCANCODE_COMMA:
      return 0x33;
    case SDL_SCANCODE_PERIOD:
      return 0x34;
    case SDL_SCANCODE_SLASH:
      return 0x35;
    default:
      return std::nullopt;
  }
}

char shifted(char c) {
  static constexpr std::pair<char, char> kShift[] = {
      {'1', '!'}, {'2', '@'},  {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '^'}, {'7', '&'},
      {'8', '*'}, {'9', '('},  {'0', ')'}, {'-', '_'},  {'=', '+'}, {'[', '{'}, {']', '}'},
      {';', ':'}, {'\'', '"'}, {'`', '~'}, {'\\', '|'}, {',', '<'}, {'.', '>'}, {'/', '?'}};
  for (const auto& [plain, shift] : kShift) {
    if (c == plain) return shift;
  }
  return c;
}

}  // namespace

std::optional<machine::KeyCode> pc_key_code(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  if (auto k = control_key(scancode)) return k;
  if (auto scan = extended_scan(scancode)) return code(*scan, 0);
  const auto scan = character_scan(scancode);
  if (!scan || sym <= 0 || sym >= 0x7F) return std::nullopt;
  auto c = static_cast<char>(sym);
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (c >= 'a' && c <= 'z') {
    if ((mod & KMOD_CTRL) != 0) return code(*scan, static_cast<std::uint8_t>(c - 'a' + 1));
    if ((mod & KMOD_ALT) != 0) return code(*scan, 0);
    const bool caps = (mod & KMOD_CAPS) != 0;
    if (shift != caps) c = static_cast<char>(c - 'a' + 'A');
  } else if (shift) {
    c = shifted(c);
  }
  return code(*scan, static_cast<std::uint8_t>(c));
}

}  // namespace host
