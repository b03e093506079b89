#include "engine/input/KeyboardFocus.h"

#include <SDL.h>

#include <string>

void TKeyboardFocus::SetFocus(ITextInputTarget* target) {
  if (focus_ == target) return;
  focus_ = target;
  // Text input (and the input method) runs only while someone types; without video there is
  // nothing to switch.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (focus_)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void TKeyboardFocus::RemoveFocus(ITextInputTarget* target) {
  if (target != nullptr && focus_ == target) SetFocus(nullptr);
}

void TKeyboardFocus::KeyDown(int virtualKey) {
  if (focus_) focus_->TextKeyDown(virtualKey);
}

void TKeyboardFocus::Text(std::string_view utf8) {
  for (char c : Utf8ToLatin1(utf8)) {
    // The target may give the focus away while it handles a character.
    if (!focus_) return;
    focus_->TextChar(static_cast<unsigned char>(c));
  }
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra;
    unsigned code;
    if (b < 0x80) {
      extra = 0;
      code = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      code = b & 0x07;
    } else {
      ++i;  // a stray continuation byte or an invalid lead byte
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      code = (code << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    if (!ok) {
      i = j;
      continue;
    }
    i = j;
    // Overlong forms of ASCII are not characters.
    if (code <= 0xFF && (extra == 0 || code >= 0x80)) out.push_back(static_cast<char>(code));
  }
  return out;
}
