#pragma once
// The keyboard-input holder of an edit box: the text (Latin-1), a caret as selection start and
// length, and its own editing (typing replaces the selection, Backspace, Delete, the cursor
// keys, Home and End). It is fed through the main window's keyboard focus while it holds it.
//
// Notifications, in this order for a typed character: OnKeyDown (for the key), OnKeyPress (the
// handler may refuse the character by setting it to 0), then OnChange after the text changed.
// Backspace reaches OnKeyPress as character 8 before it deletes.
#include <functional>
#include <string>

#include "engine/input/KeyboardFocus.h"

class TTextInput : public ITextInputTarget {
public:
  TTextInput() = default;
  ~TTextInput();
  TTextInput(const TTextInput&) = delete;
  TTextInput& operator=(const TTextInput&) = delete;

  const std::string& Text() const { return text_; }
  // Replaces the text (OnChange follows); the caret is clamped into it.
  void SetText(const std::string& text);
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  // Clamped to the text.
  void SetSelection(int start, int length);

  // The keyboard focus the holder takes and gives back. A holder leaves the GUI's keyboard
  // focus (GuiKeyboardFocus) by itself when it dies; any other focus it took it must leave first.
  void TakeFocus(TKeyboardFocus& focus);
  void LeaveFocus(TKeyboardFocus& focus);

  void TextKeyDown(int virtualKey) override;
  void TextChar(unsigned char c) override;

  std::function<void()> OnChange;
  std::function<void(int virtualKey)> OnKeyDown;
  std::function<void(char& key)> OnKeyPress;

private:
  void ReplaceSelection(const std::string& with);
  void Changed();

  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
};
