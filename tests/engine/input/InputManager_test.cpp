/*
 * Drives TInputManager with hand-built SDL events through ProcessMessage and checks the results
 * through recorder listeners, button states and IsKeyDown. Key buttons map a key code to a button
 * id; events made by AddEvent carry an id and a mode (press, release or both), are attached to
 * buttons, and reach the listener bound to their id. Raw key listeners hear codes for keys and
 * mouse buttons directly. TMouseReader reads the cursor through an ICursorSource, faked here so
 * that position, foreground state and buttons are set by the test.
 */
#include "engine/input/Input.h"

#include <SDL_events.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"

namespace {

// Events as the SDL layer delivers them.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint32 time, bool repeat = false,
                   Uint16 mod = KMOD_NONE) {
  // Zero-initialised so that every field not set below, such as the window id, is 0.
  SDL_Event e{};
  e.type = type;
  e.key.timestamp = time;
  // The state is derived from the type, so a down event is always SDL_PRESSED and an up event
  // SDL_RELEASED.
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  // Repeat marks the auto-repeat of a held key; the tests show repeats neither fire press events
  // again nor count as new presses.
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event Down(SDL_Keycode key, SDL_Scancode sc, Uint32 time, bool repeat = false, Uint16 mod = KMOD_NONE) {
  return KeyEvent(SDL_KEYDOWN, key, sc, time, repeat, mod);
}
SDL_Event Up(SDL_Keycode key, SDL_Scancode sc, Uint32 time, Uint16 mod = KMOD_NONE) {
  return KeyEvent(SDL_KEYUP, key, sc, time, false, mod);
}
SDL_Event MouseButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
// The direction defaults to normal; SDL_MOUSEWHEEL_FLIPPED is used to test how reversed devices
// are handled.
SDL_Event Wheel(Sint32 y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = static_cast<float>(y);
  e.wheel.direction = direction;
  return e;
}

// Records the ids of the events it hears, in order.
struct TRecorder : IInputListener {
  std::vector<int> ids;
  void InputEvent(TInputEvent& event) override { ids.push_back(event.EventId()); }
};

struct TKeyRecorder : IKeyListener {
  std::vector<std::string> log;
  void KeyDown(int code) override { log.push_back("down " + std::to_string(code)); }
  void KeyUp(int code) override { log.push_back("up " + std::to_string(code)); }
};

struct TWheelRecorder : IMouseWheelListener {
  std::vector<float> deltas;
  void OnMouseWheel(float delta) override { deltas.push_back(delta); }
};

// Positions are in screen coordinates and the origin is the client area's corner, so the reader
// subtracts it: a cursor at (130, 95) reads as (30, 45).
class TFakeCursor : public ICursorSource {
public:
  bool foreground = true;
  int x = 0, y = 0, originX = 100, originY = 50;
  int buttons = 0;
  bool IsForeground() override { return foreground; }
  void GetCursorPos(int& cx, int& cy) override { cx = x; cy = y; }
  void SetCursorPos(int cx, int cy) override { x = cx; y = cy; }
  void GetClientOrigin(int& ox, int& oy) override { ox = originX; oy = originY; }
  // buttons is a bit mask tested against the code, so setting it to VK_LBUTTON makes the left
  // button down.
  bool IsButtonDown(int code) override { return (buttons & code) != 0; }
};

// A listener that counts presses and releases separately through two events on one key.
class TPressRelease : public IInputListener {
public:
  int presses = 0, releases = 0;
  // Id 1 counts as a press and any other id as a release; the tests bind ids 1 and 2.
  void InputEvent(TInputEvent& event) override { (event.EventId() == 1 ? presses : releases)++; }
};

// The repeats at 500 and 530 ms keep the button down without firing its press event again, so one
// press and one release are heard in all.
TEST(InputManager, HeldKeyFiresOnePressAndOneRelease) {
  TInputManager manager;
  TKeyButton* button = manager.AddKeyButton(VK_UP, 1);
  button->AddEvent(manager.AddEvent(1, InputModePress));
  button->AddEvent(manager.AddEvent(2, InputModeRelease));
  TPressRelease listener;
  manager.BindListener(1, &listener);
  manager.BindListener(2, &listener);

  manager.ProcessMessage(Down(SDLK_UP, SDL_SCANCODE_UP, 10));
  EXPECT_TRUE(button->Pressed());
  manager.ProcessMessage(Down(SDLK_UP, SDL_SCANCODE_UP, 500, true));
  manager.ProcessMessage(Down(SDLK_UP, SDL_SCANCODE_UP, 530, true));
  EXPECT_TRUE(button->Pressed());
  EXPECT_EQ(listener.presses, 1);
  EXPECT_EQ(listener.releases, 0);
  manager.ProcessMessage(Up(SDLK_UP, SDL_SCANCODE_UP, 600));
  EXPECT_FALSE(button->Pressed());
  EXPECT_EQ(listener.presses, 1);
  EXPECT_EQ(listener.releases, 1);
}

// The second argument of AddKeyButton is the button id, which FindButton looks up; both buttons on
// one key change state, and events fire in the order the buttons were added, so 7 comes before 15.
TEST(InputManager, TwoButtonsOnOneKeyBothChangeAndFireInOrder) {
  TInputManager manager;
  TKeyButton* steer = manager.AddKeyButton(VK_LEFT, 3);
  TKeyButton* nav = manager.AddKeyButton(VK_LEFT, 15);
  nav->AddEvent(manager.AddEvent(15, InputModePress));
  steer->AddEvent(manager.AddEvent(7, InputModePress));
  TRecorder recorder;
  manager.BindListener(15, &recorder);
  manager.BindListener(7, &recorder);

  manager.ProcessMessage(Down(SDLK_LEFT, SDL_SCANCODE_LEFT, 1));
  EXPECT_TRUE(steer->Pressed());
  EXPECT_TRUE(nav->Pressed());
  EXPECT_THAT(recorder.ids, testing::ElementsAre(7, 15));  // button order, not event order
  manager.ProcessMessage(Up(SDLK_LEFT, SDL_SCANCODE_LEFT, 2));
  EXPECT_FALSE(steer->Pressed());
  EXPECT_FALSE(nav->Pressed());
  EXPECT_EQ(manager.FindButton(15), nav);
  EXPECT_EQ(manager.FindButton(99), nullptr);
}

TEST(InputManager, EventModesTable) {
  struct TCase {
    std::uint8_t mode;
    int onPress, onRelease;
  };
  // Press mode fires only on the key going down, release mode only on it going up, and both on
  // each.
  const TCase cases[] = {{InputModePress, 1, 0}, {InputModeRelease, 0, 1}, {InputModeBoth, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TInputManager manager;
    // The character 'R' is the key code that SDLK_r events are mapped to.
    manager.AddKeyButton('R', 5)->AddEvent(manager.AddEvent(5, c.mode));
    TRecorder recorder;
    manager.BindListener(5, &recorder);
    manager.ProcessMessage(Down(SDLK_r, SDL_SCANCODE_R, 1));
    EXPECT_EQ(int(recorder.ids.size()), c.onPress);
    manager.ProcessMessage(Up(SDLK_r, SDL_SCANCODE_R, 2));
    EXPECT_EQ(int(recorder.ids.size()), c.onPress + c.onRelease);
  }
}

TEST(InputManager, BindingReplacesAndUnbindingClears) {
  TInputManager manager;
  TKeyButton* button = manager.AddKeyButton(VK_SPACE, 6);
  button->AddEvent(manager.AddEvent(6, InputModePress));
  // Binding id 6 reaches both events with that id, so one press is heard twice.
  button->AddEvent(manager.AddEvent(6, InputModePress));  // two events with one id
  TRecorder first, second;
  manager.BindListener(42, &first);  // no event with that id: nothing
  // GetEvent takes an index; binding an id that no event has leaves the first event without a
  // listener.
  EXPECT_EQ(manager.GetEvent(0)->Listener(), nullptr);
  manager.BindListener(6, &first);
  // A second bind for the same id replaces the first listener, which then hears nothing.
  manager.BindListener(6, &second);
  manager.ProcessMessage(Down(SDLK_SPACE, SDL_SCANCODE_SPACE, 1));
  EXPECT_TRUE(first.ids.empty());
  EXPECT_EQ(second.ids.size(), 2u);
  manager.UnbindListener(&second);
  manager.ProcessMessage(Up(SDLK_SPACE, SDL_SCANCODE_SPACE, 2));
  manager.ProcessMessage(Down(SDLK_SPACE, SDL_SCANCODE_SPACE, 3));
  EXPECT_EQ(second.ids.size(), 2u);
  // GetButton takes an index, not an id; with one button, index 1 is out of range and throws.
  EXPECT_THROW(manager.GetButton(1), Exception);
}

TEST(InputManager, AutoRepeatFiresEvery100MsAcrossTheClockWrap) {
  TInputManager manager;
  TKeyButton* button = manager.AddKeyButton(VK_DOWN, 2);
  button->SetAutoRepeat(true);
  button->AddEvent(manager.AddEvent(13, InputModePress));
  TRecorder recorder;
  manager.BindListener(13, &recorder);

  // Elapsed time is an unsigned difference, so it survives the wrap: 0x54 - 0xFFFFFFF0 = 0x64 =
  // 100 ms, which does not fire, and 0x55 gives 101 ms, which does.
  const Uint32 start = 0xFFFFFFF0u;  // 16 ms before the 32-bit millisecond clock wraps
  manager.ProcessMessage(Down(SDLK_DOWN, SDL_SCANCODE_DOWN, start));
  EXPECT_EQ(recorder.ids.size(), 1u);
  EXPECT_EQ(button->LastFireTime(), start);
  manager.ProcessMessage(Down(SDLK_DOWN, SDL_SCANCODE_DOWN, 0x20u, true));  // 48 ms later
  EXPECT_EQ(recorder.ids.size(), 1u);
  manager.ProcessMessage(Down(SDLK_DOWN, SDL_SCANCODE_DOWN, 0x54u, true));  // exactly 100 ms
  EXPECT_EQ(recorder.ids.size(), 1u);
  manager.ProcessMessage(Down(SDLK_DOWN, SDL_SCANCODE_DOWN, 0x55u, true));  // 101 ms
  EXPECT_EQ(recorder.ids.size(), 2u);
  // A repeat fire resets the reference time, so the event at 0x60 is only 11 ms later and does not
  // fire.
  EXPECT_EQ(button->LastFireTime(), 0x55u);
  manager.ProcessMessage(Down(SDLK_DOWN, SDL_SCANCODE_DOWN, 0x60u, true));
  EXPECT_EQ(recorder.ids.size(), 2u);
}

// The release comes with Alt in its modifiers, yet it still clears the button and fires the
// release half of InputModeBoth.
TEST(InputManager, ReleaseWhileAltHeldClearsThePressedState) {
  TInputManager manager;
  TKeyButton* throttle = manager.AddKeyButton(VK_UP, 1);
  throttle->AddEvent(manager.AddEvent(2, InputModeBoth));
  TRecorder recorder;
  manager.BindListener(2, &recorder);
  manager.ProcessMessage(Down(SDLK_UP, SDL_SCANCODE_UP, 1));
  manager.ProcessMessage(Down(SDLK_LALT, SDL_SCANCODE_LALT, 2, false, KMOD_LALT));
  manager.ProcessMessage(Up(SDLK_UP, SDL_SCANCODE_UP, 3, KMOD_LALT));
  EXPECT_FALSE(throttle->Pressed());
  EXPECT_EQ(recorder.ids.size(), 2u);  // the press and its release
}

TEST(InputManager, AltKeysAreIgnoredAndCtrlAltKeysDelivered) {
  TInputManager manager;
  TKeyButton* rescue = manager.AddKeyButton('R', 5);
  rescue->AddEvent(manager.AddEvent(5, InputModeBoth));  // neither the press nor the release
  TRecorder recorder;
  manager.BindListener(5, &recorder);
  TKeyRecorder keys;
  manager.AddKeyListener(&keys);

  // With Alt alone held, key events reach neither buttons nor raw listeners, though IsKeyDown
  // still tracks the keys.
  manager.ProcessMessage(Down(SDLK_LALT, SDL_SCANCODE_LALT, 1, false, KMOD_LALT));
  manager.ProcessMessage(Down(SDLK_r, SDL_SCANCODE_R, 2, false, KMOD_LALT));
  EXPECT_FALSE(rescue->Pressed());
  EXPECT_TRUE(recorder.ids.empty());
  EXPECT_TRUE(keys.log.empty());
  // Both the generic and the left-side Alt codes are reported down.
  EXPECT_TRUE(manager.IsKeyDown(VK_MENU));
  EXPECT_TRUE(manager.IsKeyDown(VK_LMENU));
  EXPECT_TRUE(manager.IsKeyDown('R'));
  manager.ProcessMessage(Up(SDLK_r, SDL_SCANCODE_R, 3, KMOD_LALT));
  EXPECT_TRUE(keys.log.empty());
  EXPECT_TRUE(recorder.ids.empty());
  EXPECT_FALSE(manager.IsKeyDown('R'));
  // Alt's own release no longer carries the Alt state but pairs with its system press.
  manager.ProcessMessage(Up(SDLK_LALT, SDL_SCANCODE_LALT, 3));
  EXPECT_TRUE(keys.log.empty());
  EXPECT_FALSE(manager.IsKeyDown(VK_MENU));
  // Alt is pressed again so that the following keys arrive with Ctrl and Alt together.
  manager.ProcessMessage(Down(SDLK_LALT, SDL_SCANCODE_LALT, 3, false, KMOD_LALT));

  manager.ProcessMessage(Down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, 4, false, KMOD_LALT | KMOD_LCTRL));
  manager.ProcessMessage(Down(SDLK_c, SDL_SCANCODE_C, 5, false, KMOD_LALT | KMOD_LCTRL));
  manager.ProcessMessage(Down(SDLK_r, SDL_SCANCODE_R, 5, false, KMOD_LALT | KMOD_LCTRL));
  // With Ctrl held as well, keys are delivered again: left Ctrl is heard as 17, and 'c' and 'r' as
  // their upper-case character codes 67 and 82.
  EXPECT_THAT(keys.log, testing::ElementsAre("down 17", "down 67", "down 82"));
  EXPECT_TRUE(rescue->Pressed());
  EXPECT_THAT(recorder.ids, testing::ElementsAre(5));
  EXPECT_TRUE(manager.IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(manager.IsKeyDown(VK_MENU));
  EXPECT_FALSE(manager.IsKeyDown(VK_SHIFT));

  // Releasing Alt while only Ctrl remains clears VK_MENU.
  manager.ProcessMessage(Up(SDLK_LALT, SDL_SCANCODE_LALT, 6, KMOD_LCTRL));
  EXPECT_FALSE(manager.IsKeyDown(VK_MENU));
  manager.RemoveKeyListener(&keys);
}

// Losing focus releases every pressed button, firing release events only for buttons that were
// down, and clears key states such as Shift; regaining focus presses nothing.
TEST(InputManager, LosingTheFocusReleasesPressedButtons) {
  TInputManager manager;
  TKeyButton* throttle = manager.AddKeyButton(VK_UP, 1);
  TKeyButton* steer = manager.AddKeyButton(VK_LEFT, 3);
  throttle->AddEvent(manager.AddEvent(2, InputModeRelease));
  steer->AddEvent(manager.AddEvent(4, InputModeRelease));
  TRecorder recorder;
  manager.BindListener(2, &recorder);
  manager.BindListener(4, &recorder);
  manager.ProcessMessage(Down(SDLK_UP, SDL_SCANCODE_UP, 1));
  manager.ProcessMessage(Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 2, false, KMOD_LSHIFT));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  focus.window.timestamp = 3;
  manager.ProcessMessage(focus);
  EXPECT_FALSE(throttle->Pressed());
  EXPECT_THAT(recorder.ids, testing::ElementsAre(2));  // only the button that was down
  EXPECT_FALSE(manager.IsKeyDown(VK_UP));
  EXPECT_FALSE(manager.IsKeyDown(VK_SHIFT));
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  manager.ProcessMessage(focus);
  EXPECT_FALSE(steer->Pressed());
}

// Raw listeners hear mouse buttons as codes 1 (left), 2 (right) and 4 (middle), in event order; X1
// has no code and is dropped.
TEST(InputManager, RawListenersGetKeyCodesAndMouseButtons124) {
  TInputManager manager;
  TKeyRecorder keys;
  manager.AddKeyListener(&keys);
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
  EXPECT_TRUE(manager.IsKeyDown(VK_RBUTTON));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
  manager.ProcessMessage(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));  // no code: ignored
  manager.ProcessMessage(Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1));
  // Unlike button events, auto-repeats reach raw listeners, so 27 is logged down twice.
  manager.ProcessMessage(Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 2, true));  // repeats reach raw listeners
  manager.ProcessMessage(Up(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 3));
  EXPECT_THAT(keys.log, testing::ElementsAre("down 1", "down 2", "down 4", "up 4", "up 2", "up 1", "down 27",
                                             "down 27", "up 27"));
  EXPECT_FALSE(manager.IsKeyDown(VK_LBUTTON));
  manager.RemoveKeyListener(&keys);
}

// The pointer moved and clicked between two steps: whoever hears the button finds the cursor
// where the click happened, not where the last step polled it; the next step polls again.
TEST(InputManager, AButtonIsHeardWhereItHappened) {
  TInputManager manager;
  auto cursor = std::make_unique<TFakeCursor>();
  TFakeCursor* fake = cursor.get();
  manager.MouseReader().SetSource(std::move(cursor));
  fake->x = 110;
  fake->y = 60;
  // The source returns (110, 60) and the origin is (100, 50), so the reader stores (10, 10).
  manager.MouseReader().Update();  // (10, 10) in the window
  struct TWhere : IKeyListener {
    TMouseReader* reader = nullptr;
    std::vector<std::pair<int, int>> seen;
    void KeyDown(int) override { seen.emplace_back(reader->CursorX(), reader->CursorY()); }
    void KeyUp(int) override { seen.emplace_back(reader->CursorX(), reader->CursorY()); }
  } where;
  where.reader = &manager.MouseReader();
  manager.AddKeyListener(&where);
  for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event e = MouseButton(type, SDL_BUTTON_LEFT);
    // Button events carry client coordinates, and the reader takes them as the cursor position
    // while the event is dispatched.
    e.button.x = type == SDL_MOUSEBUTTONDOWN ? 300 : 305;
    e.button.y = 200;
    manager.ProcessMessage(e);
  }
  EXPECT_THAT(where.seen, testing::ElementsAre(std::make_pair(300, 200), std::make_pair(305, 200)));
  fake->x = 140;
  manager.MouseReader().Update();
  // The next poll replaces the click position: 140 - 100 = 40.
  EXPECT_EQ(manager.MouseReader().CursorX(), 40);
  manager.RemoveKeyListener(&where);
}

// A listener that removes itself from the raw list when it hears a key; the one after it is
// still called.
struct TSelfRemover : IKeyListener {
  // Removes itself from the raw listener list during dispatch; the test checks that the listener
  // after it is still called.
  TInputManager* manager = nullptr;
  int calls = 0;
  void KeyDown(int) override { ++calls; manager->RemoveKeyListener(this); }
  void KeyUp(int) override {}
};

TEST(InputManager, ListenerMayRemoveItselfWhileCalled) {
  TInputManager manager;
  TSelfRemover remover;
  remover.manager = &manager;
  TKeyRecorder keys;
  manager.AddKeyListener(&remover);
  manager.AddKeyListener(&keys);
  manager.ProcessMessage(Down(SDLK_w, SDL_SCANCODE_W, 1));
  manager.ProcessMessage(Down(SDLK_w, SDL_SCANCODE_W, 2, true));
  // The remover heard only the first key, while the recorder after it heard both.
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(keys.log.size(), 2u);
}

TEST(InputManager, WheelSignAndForegroundWindow) {
  TInputManager manager;
  auto cursor = std::make_unique<TFakeCursor>();
  TFakeCursor* fake = cursor.get();
  manager.MouseReader().SetSource(std::move(cursor));
  TWheelRecorder wheel;
  // Without a wheel listener the event is dropped.
  manager.ProcessMessage(Wheel(1));  // no listener: nothing
  manager.MouseReader().SetWheelListener(&wheel);
  manager.ProcessMessage(Wheel(-1));                         // toward the user
  manager.ProcessMessage(Wheel(1));                          // away from the user
  // A flipped direction negates the sign, so +1 arrives as -1.
  manager.ProcessMessage(Wheel(1, SDL_MOUSEWHEEL_FLIPPED));  // a natural-scrolling device
  fake->foreground = false;
  // With the window in the background the wheel is ignored, so only three deltas are recorded.
  manager.ProcessMessage(Wheel(1));
  EXPECT_THAT(wheel.deltas, testing::ElementsAre(-1.0f, 1.0f, -1.0f));
  manager.MouseReader().SetWheelListener(nullptr);
}

// With the keyboard mapper disabled, buttons stay up but key state is still tracked.
TEST(InputManager, DisabledKeyboardMapperLeavesButtons) {
  TInputManager manager;
  TKeyButton* button = manager.AddKeyButton(VK_RETURN, 11);
  manager.KeyboardMapper().SetEnabled(false);
  manager.ProcessMessage(Down(SDLK_RETURN, SDL_SCANCODE_RETURN, 1));
  EXPECT_FALSE(button->Pressed());
  EXPECT_TRUE(manager.IsKeyDown(VK_RETURN));
}

class TBindings : public TInterfaceDef {
public:
  using TInterfaceDef::TInterfaceDef;
  // Runs against the manager that DefineInterface passes in; it adds two buttons and two events,
  // one of which belongs to no button yet still counts.
  void Define() override {
    Manager().AddKeyButton(VK_UP, 1);
    Manager().AddKeyButton('R', 5)->AddEvent(Manager().AddEvent(5, InputModePress));
    Manager().AddEvent(2, InputModeBoth);
  }
};

TEST(InputManager, DefineInterfaceRunsTheBindings) {
  TInputManager manager;
  manager.DefineInterface<TBindings>();
  ASSERT_EQ(manager.ButtonCount(), 2);
  // Index 1 is the second button added, whose id is 5.
  EXPECT_EQ(manager.GetButton(1)->ButtonId(), 5);
  EXPECT_EQ(manager.EventCount(), 2);
}

TEST(MouseReader, CursorInClientCoordinatesOnlyWhileInFront) {
  TMouseReader reader;
  // Update with no source does nothing.
  reader.Update();  // no source: nothing
  auto cursor = std::make_unique<TFakeCursor>();
  TFakeCursor* fake = cursor.get();
  reader.SetSource(std::move(cursor));
  fake->x = 130;
  fake->y = 95;
  reader.Update();
  EXPECT_EQ(reader.CursorX(), 30);
  EXPECT_EQ(reader.CursorY(), 45);
  fake->foreground = false;
  fake->x = 500;
  fake->buttons = VK_LBUTTON;
  // In the background, Update keeps the last position and the left button reads as up.
  reader.Update();
  EXPECT_EQ(reader.CursorX(), 30);
  EXPECT_FALSE(reader.LeftButton());
  fake->foreground = true;
  // LeftButton asks the source when called, so it reads down once the window is in front again,
  // without another Update.
  EXPECT_TRUE(reader.LeftButton());
  EXPECT_FALSE(reader.RightButton());
}

TEST(MouseReader, CaptureReportsMovementFromThePointAndMovesTheCursorBack) {
  TMouseReader reader;
  auto cursor = std::make_unique<TFakeCursor>();
  TFakeCursor* fake = cursor.get();
  reader.SetSource(std::move(cursor));
  reader.SetCapturePoint(320, 240);
  reader.SetCaptured(true);
  // Capturing moves the cursor to the origin plus the capture point: (100 + 320, 50 + 240).
  EXPECT_EQ(fake->x, 420);  // moved to origin + capture point
  EXPECT_EQ(fake->y, 290);
  fake->x += 7;
  fake->y -= 3;
  // Each Update reports the offset from the capture point and moves the cursor back there, so a
  // second Update with no movement reports 0.
  reader.Update();
  EXPECT_EQ(reader.CaptureDeltaX(), 7);
  EXPECT_EQ(reader.CaptureDeltaY(), -3);
  EXPECT_EQ(fake->x, 420);
  EXPECT_EQ(fake->y, 290);
  reader.Update();
  EXPECT_EQ(reader.CaptureDeltaX(), 0);
  fake->x += 5;
  reader.Update();
  // Turning capture off clears the delta of 5 that the last Update reported.
  reader.SetCaptured(false);
  EXPECT_EQ(reader.CaptureDeltaX(), 0);
  fake->x += 5;
  reader.Update();
  EXPECT_EQ(reader.CaptureDeltaX(), 0);
  // Without capture the cursor stays where it was moved: 420 + 5 = 425.
  EXPECT_EQ(fake->x, 425);  // not moved back without capture
}

}  // namespace
