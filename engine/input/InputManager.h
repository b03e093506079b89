#pragma once
// The input manager: turns the window events the application's message hook passes on into
// key buttons with a pressed state (polled by the game), input events delivered to bound
// listeners, raw key notifications, the cursor position and mouse-wheel steps.
//
// Lifecycle: owned by the root for the life of the program. A program declares its buttons
// and events once through DefineInterface; they are never removed. Listeners are plain
// pointers: whoever binds or registers one unbinds or removes it before it dies.
// Thread: main thread only (the message hook and the logic step).
#include <array>
#include <memory>
#include <vector>

#include "engine/input/InputButton.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputListeners.h"
#include "engine/input/InputMapper.h"
#include "engine/input/InputMessage.h"
#include "engine/input/InterfaceDef.h"
#include "engine/input/KeyboardFocus.h"
#include "engine/input/MouseReader.h"

union SDL_Event;

class TInputManager {
public:
  TInputManager();
  ~TInputManager();
  TInputManager(const TInputManager&) = delete;
  TInputManager& operator=(const TInputManager&) = delete;

  // Runs a TInterfaceDef subclass on this manager: create, Define, free.
  template <class TDef>
  void DefineInterface() {
    TDef def(*this);
    DefineInterface(def);
  }
  void DefineInterface(TInterfaceDef& def) { def.Define(); }

  // Creates and appends a button on a virtual key; the manager owns it.
  TKeyButton* AddKeyButton(int virtualKey, int buttonId);
  // Creates and appends an event; mode InputModePress, InputModeRelease or InputModeBoth.
  TInputEvent* AddEvent(int eventId, std::uint8_t mode);

  // Every event with the id gets the listener (replacing the one before); none: nothing.
  void BindListener(int eventId, IInputListener* listener);
  // Every event bound to the listener is unbound.
  void UnbindListener(IInputListener* listener);

  // The first button with the id, else nullptr.
  TInputButton* FindButton(int buttonId) const;
  // Raises Exception "List index out of bounds (%d)" for a bad index.
  TInputButton* GetButton(int index) const;
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TInputEvent* GetEvent(int index) const;
  int EventCount() const { return static_cast<int>(events_.size()); }

  // Raw key listeners, called in registration order (the devel tools register theirs).
  void AddKeyListener(IKeyListener* listener);
  void RemoveKeyListener(IKeyListener* listener);

  // Every window event, from the message hook, before it is dispatched.
  void ProcessMessage(const SDL_Event& event);
  // The same for an event already translated (what ProcessMessage does after translation).
  void ProcessInput(const TInputMessage& message);

  // Whether a key (virtual-key code, including VK_LSHIFT .. VK_RMENU and the mouse buttons
  // 1, 2, 4) is down, as the events seen so far tell. Alt-held keys count too; losing the
  // keyboard focus counts as releasing everything.
  bool IsKeyDown(int virtualKey) const;

  TKeyboardMapper& KeyboardMapper() { return *keyboardMapper_; }
  TMouseReader& MouseReader() { return *mouseReader_; }
  // The main window's keyboard focus: key presses and typed text go to its target.
  TKeyboardFocus& KeyboardFocus() { return keyboardFocus_; }

private:
  void UpdateKeyState(const TInputMessage& message);

  std::unique_ptr<TKeyboardMapper> keyboardMapper_;
  std::vector<std::unique_ptr<TInputButton>> buttons_;
  std::vector<std::unique_ptr<TInputEvent>> events_;
  std::vector<IKeyListener*> keyListeners_;
  std::unique_ptr<TMouseReader> mouseReader_;
  std::array<bool, 256> keyState_{};
  TKeyboardFocus keyboardFocus_;
};
