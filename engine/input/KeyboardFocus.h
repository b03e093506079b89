#pragma once
// The main window's keyboard focus: at most one text-input target (an edit box's input holder)
// receives the key presses and the typed characters while it holds the focus. The input manager
// feeds it from the window events; SDL text input runs only while a target holds the focus.
//
// Targets are plain pointers: a target removes itself (RemoveFocus) before it dies.
// Main thread only.
#include <string>
#include <string_view>

class ITextInputTarget {
public:
  // A key went down (virtual-key code), before any character it types.
  virtual void TextKeyDown(int virtualKey) = 0;
  // A typed character, one byte of Latin-1.
  virtual void TextChar(unsigned char c) = 0;

protected:
  ~ITextInputTarget() = default;
};

class TKeyboardFocus {
public:
  ITextInputTarget* Focus() const { return focus_; }
  // Gives the focus to target (nullptr: nobody has it).
  void SetFocus(ITextInputTarget* target);
  // Takes the focus away from target, when it has it.
  void RemoveFocus(ITextInputTarget* target);

  void KeyDown(int virtualKey);
  // Typed text in UTF-8: characters Latin-1 can hold reach the target one by one, others are
  // dropped (the fonts hold single-byte codes only).
  void Text(std::string_view utf8);

private:
  ITextInputTarget* focus_ = nullptr;
};

