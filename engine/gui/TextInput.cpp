/*
 * Implements the edit box's keyboard editing. Every text change goes through ReplaceSelection,
 * which splices the new text in at the caret, moves the caret past it and then calls OnChange.
 * Cursor keys only move the caret, and SetSelection's clamping keeps it inside the text.
 */
#include "engine/gui/TextInput.h"

#include <algorithm>

#include "engine/gui/GuiResources.h"
#include "platform/KeyCodes.h"

// The focus object may belong to an input manager that is already gone: only the current
// GUI focus is asked.
TTextInput::~TTextInput() { GuiKeyboardFocus().RemoveFocus(this); }

void TTextInput::TakeFocus(TKeyboardFocus& focus) { focus.SetFocus(this); }

void TTextInput::LeaveFocus(TKeyboardFocus& focus) { focus.RemoveFocus(this); }

void TTextInput::SetText(const std::string& text) {
  text_ = text;
  // Re-clamps the old caret, because the new text may be shorter than the old one.
  SetSelection(selStart_, selLength_);
  Changed();
}

void TTextInput::SetSelection(int start, int length) {
  const int size = int(text_.size());
  selStart_ = std::clamp(start, 0, size);
  // The length is clamped to what remains after the start: with 5 characters, start 3 and length 9
  // give length 2.
  selLength_ = std::clamp(length, 0, size - selStart_);
}

void TTextInput::Changed() {
  if (OnChange) OnChange();
}

void TTextInput::ReplaceSelection(const std::string& with) {
  text_.replace(size_t(selStart_), size_t(selLength_), with);
  selStart_ += int(with.size());
  selLength_ = 0;
  Changed();
}

void TTextInput::TextKeyDown(int virtualKey) {
  if (OnKeyDown) OnKeyDown(virtualKey);
  const int size = int(text_.size());
  switch (virtualKey) {
    case VK_BACK: {
      char key = 8;
      if (OnKeyPress) OnKeyPress(key);
      // A handler that set the character to 0 cancels the deletion.
      if (key == 0) return;
      if (selLength_ == 0) {
        // With no selection, Backspace selects the one character before the caret, so
        // ReplaceSelection deletes it; at the start of the text nothing happens.
        if (selStart_ == 0) return;
        --selStart_;
        selLength_ = 1;
      }
      ReplaceSelection("");
      return;
    }
    case VK_DELETE:
      if (selLength_ == 0) {
        if (selStart_ >= size) return;
        selLength_ = 1;
      }
      ReplaceSelection("");
      return;
    case VK_LEFT: SetSelection(selStart_ - 1, 0); return;
    // With a selection, Right collapses the caret to the selection's end instead of stepping one
    // further.
    case VK_RIGHT: SetSelection(selLength_ > 0 ? selStart_ + selLength_ : selStart_ + 1, 0); return;
    case VK_HOME: SetSelection(0, 0); return;
    case VK_END: SetSelection(size, 0); return;
    default: return;
  }
}

void TTextInput::TextChar(unsigned char c) {
  char key = static_cast<char>(c);
  if (OnKeyPress) OnKeyPress(key);
  // Refused characters and control codes below 32 never reach the text.
  if (key == 0 || static_cast<unsigned char>(key) < 32) return;
  ReplaceSelection(std::string(1, key));
}
