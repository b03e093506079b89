#include "engine/input/KeyboardFocus.h"

#include <SDL.h>

#include <string>

#include "platform/Latin1.h"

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
