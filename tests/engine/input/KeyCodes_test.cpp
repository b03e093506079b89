/*
 * Checks how SDL key events become virtual-key codes. A letter follows the layout's key symbol
 * when that symbol is a Latin letter, and falls back to the physical scancode otherwise. Left and
 * right modifiers fold into one unsided code, and keypad Enter gives the same code as Return. The
 * sided lookup is checked on its own: it answers only for keys that have a sided code.
 */
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, SdlKeysMapToVirtualKeys) {
  struct TCase {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int expected;
  };
  const TCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_a, SDL_SCANCODE_Q, 'A'},       // AZERTY: the letter follows the layout
      {0x0444, SDL_SCANCODE_A, 'A'},       // a Cyrillic layout: the physical key
      {SDLK_7, SDL_SCANCODE_7, '7'},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
      {SDLK_UP, SDL_SCANCODE_UP, 0x26},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
      {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
      {SDLK_F10, SDL_SCANCODE_F10, 0x79},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, VK_NUMPAD3},
      {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  // The scancode is streamed on failure because several cases share a key symbol, such as the two
  // SDLK_a rows, and it tells them apart.
  for (const TCase& c : cases) EXPECT_EQ(SdlKeyToVirtualKey(c.key, c.scancode), c.expected) << c.scancode;
  EXPECT_EQ(SdlScancodeToSidedVirtualKey(SDL_SCANCODE_RCTRL), VK_RCONTROL);
  // A key with no left or right variant gives 0 from the sided lookup, not its unsided code.
  EXPECT_EQ(SdlScancodeToSidedVirtualKey(SDL_SCANCODE_A), 0);
}

}  // namespace
