// The framework without GL (viewport injected): pixels to design units, ControlAt, hover and
// focus routing, frames, snapping and the focus and hover pointers of destroyed controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"

namespace {

template <class T>
T* Place(T* c, float x, float y, float w, float h) {
  c->SetPosition({x, y});
  c->SetSize({w, h});
  return c;
}

TEST(GuiFramework, DesignUnitsStretchOverTheViewport) {
  THeadlessFramework gui(800, 600, 1024, 768);
  EXPECT_EQ(gui.framework.WindowToDesign(512, 384), (TVec2{400, 300}));
  auto* target = Place(NewGuiComponent<TGuiControl>("target", gui.Frame()), 395, 295, 10, 10);
  EXPECT_EQ(gui.framework.ControlAt(512, 384), target);
  EXPECT_EQ(gui.framework.ControlAt(500, 384), nullptr);  // design x 390.6
  EXPECT_DOUBLE_EQ(gui.framework.ScaleX(), 1.28);

  gui.viewport = {0, 768};
  EXPECT_EQ(gui.framework.ControlAt(512, 384), nullptr);  // an empty viewport hits nothing
}

TEST(GuiFramework, HitOrderVisibilityAndRedirection) {
  TDefaultFontScope font(TFakeFont::Make());
  THeadlessFramework gui(200, 200, 200, 200);
  auto* under = Place(NewGuiComponent<TGuiControl>("under", gui.Frame()), 0, 0, 100, 100);
  auto* over = Place(NewGuiComponent<TGuiControl>("over", gui.Frame()), 50, 50, 100, 100);
  auto* hidden = Place(NewGuiComponent<TTransformableGuiComponent>("hidden", gui.Frame()), 150, 0, 50, 50);
  auto* inside = Place(NewGuiComponent<TGuiControl>("inside", hidden), 150, 0, 50, 50);
  auto* button = Place(NewGuiComponent<TGuiButton>("button", gui.Frame()), 0, 150, 100, 50);
  button->SetCaption("Go");
  hidden->SetVisible(false);

  struct Case {
    int x, y;
    TGuiComponent* expected;
  };
  const Case cases[] = {
      {75, 75, over},       // the later sibling wins
      {25, 25, under},      //
      {175, 25, nullptr},   // a visible child of an invisible parent is never hit
      {50, 175, button},    // the caption reports its button
      {199, 199, nullptr},  //
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui.framework.ControlAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
  EXPECT_TRUE(button->CaptionSprite()->HitTest({50, 175}));
  EXPECT_TRUE(inside->Visible());

  gui.framework.SetActiveFrame("no such frame");
  EXPECT_EQ(gui.framework.ActiveFrameIndex(), -1);
  EXPECT_EQ(gui.framework.ControlAt(75, 75), nullptr);
}

// Records what the controls see, in order.
struct TRoutingLog {
  std::vector<std::string> entries;
  void Watch(TGuiControl* c) {
    const std::string n = c->Name();
    c->OnMouseEnter = [this, n](TGuiControl&, TShiftState, int, int) { entries.push_back("enter " + n); };
    c->OnMouseLeave = [this, n](TGuiControl&, TShiftState, int, int) { entries.push_back("leave " + n); };
    c->OnMouseDown = [this, n](TGuiControl&, TMouseButton, TShiftState, int, int) { entries.push_back("down " + n); };
    c->OnMouseUp = [this, n](TGuiControl&, TMouseButton, TShiftState, int, int) { entries.push_back("up " + n); };
    c->OnClick = [this, n](TGuiControl&) { entries.push_back("click " + n); };
    c->OnFocusChange = [this, n](TGuiControl& s) { entries.push_back((s.Focused() ? "focus " : "blur ") + n); };
  }
  std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

TEST(GuiFramework, RoutingLog) {
  TDefaultFontScope font(TFakeFont::Make());
  THeadlessFramework gui(300, 100, 300, 100);
  auto* button = Place(NewGuiComponent<TGuiButton>("button", gui.Frame()), 0, 0, 100, 100);
  auto* plain = Place(NewGuiComponent<TGuiControl>("plain", gui.Frame()), 100, 0, 100, 100);
  TRoutingLog log;
  log.Watch(button);
  log.Watch(plain);
  TGuiFramework& fw = gui.framework;
  using V = std::vector<std::string>;

  fw.MouseMove(0, 50, 50);  // hovering a button focuses it
  EXPECT_EQ(log.Take(), (V{"focus button", "enter button"}));
  EXPECT_EQ(fw.FocusedControl(), button);
  fw.MouseMove(0, 250, 50);  // empty space clears hover and focus
  EXPECT_EQ(log.Take(), (V{"leave button", "blur button"}));
  EXPECT_EQ(fw.FocusedControl(), nullptr);
  EXPECT_EQ(fw.HoverControl(), nullptr);

  fw.MouseMove(0, 50, 50);
  log.Take();
  fw.MouseDown(TMouseButton::mbLeft, 0, 50, 50);
  fw.MouseUp(TMouseButton::mbLeft, 0, 50, 50);
  EXPECT_EQ(log.Take(), (V{"focus button", "down button", "click button", "up button"}));

  // A disabled control gets the press, but neither focus nor a click.
  fw.MouseMove(0, 150, 50);
  log.Take();
  fw.MouseDown(TMouseButton::mbLeft, 0, 150, 50);
  EXPECT_EQ(log.Take(), (V{"down plain"}));
  EXPECT_FALSE(plain->Focused());
  plain->SetEnabled(true);
  fw.MouseDown(TMouseButton::mbLeft, 0, 150, 50);
  EXPECT_EQ(log.Take(), (V{"focus plain", "down plain", "click plain"}));
  // A press on empty space takes the focus away.
  fw.MouseDown(TMouseButton::mbLeft, 0, 250, 50);
  EXPECT_EQ(log.Take(), (V{"blur plain"}));
  EXPECT_EQ(fw.FocusedControl(), nullptr);
}

// The keys' focus (a menu's) is not the mouse's to take while the pointer only arrives over
// things that are not buttons; moving off a button it focused, the mouse takes the focus along.
TEST(GuiFramework, TheMouseTakesAwayOnlyTheFocusItHeld) {
  TDefaultFontScope font(TFakeFont::Make());
  THeadlessFramework gui(300, 100, 300, 100);
  auto* button = Place(NewGuiComponent<TGuiButton>("button", gui.Frame()), 0, 0, 100, 100);
  auto* other = Place(NewGuiComponent<TGuiButton>("other", gui.Frame()), 200, 0, 100, 100);
  auto* panel = Place(NewGuiComponent<TGuiControl>("panel", gui.Frame()), 100, 0, 100, 100);
  TGuiFramework& fw = gui.framework;
  fw.SetFocusedControl(other);  // by the keys
  fw.MouseMove(0, 150, 50);     // the pointer arrives over the panel
  EXPECT_EQ(fw.HoverControl(), panel);
  EXPECT_EQ(fw.FocusedControl(), other);
  fw.MouseMove(0, 150, 150);  // and off it, onto nothing
  EXPECT_EQ(fw.FocusedControl(), other);
  EXPECT_TRUE(other->Focused());
  fw.MouseMove(0, 50, 50);  // a button under the mouse takes the focus
  EXPECT_EQ(fw.FocusedControl(), button);
  EXPECT_FALSE(other->Focused());
  fw.MouseMove(0, 150, 50);  // off it again: gone
  EXPECT_EQ(fw.FocusedControl(), nullptr);
  EXPECT_FALSE(button->Focused());
}

TEST(GuiFramework, WheelGoesToTheControlUnderTheMouse) {
  THeadlessFramework gui(100, 100, 200, 200);
  auto* target = Place(NewGuiComponent<TGuiControl>("target", gui.Frame()), 50, 50, 50, 50);
  int delta = 0, hooked = 0;
  target->OnMouseWheel = [&](TGuiControl&, TShiftState, int d, TGuiPoint, bool& handled) {
    delta = d;
    handled = true;
  };
  gui.framework.OnMouseWheel = [&](TGuiFramework&, TShiftState, int, TGuiPoint, bool&) { ++hooked; };
  bool handled = false;
  gui.framework.MouseWheel(0, 120, {20, 20}, handled);
  EXPECT_FALSE(handled);
  gui.framework.MouseWheel(0, -120, {150, 150}, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(delta, -120);
  EXPECT_EQ(hooked, 2);
}

TEST(GuiFramework, DestroyedControlsLeaveNoFocusOrHoverBehind) {
  TDefaultFontScope font(TFakeFont::Make());
  THeadlessFramework gui(100, 100, 100, 100);
  auto* container = NewGuiComponent<TGuiComponent>("container", gui.Frame());
  auto* button = Place(NewGuiComponent<TGuiButton>("button", container), 0, 0, 50, 50);
  gui.framework.MouseMove(0, 10, 10);
  ASSERT_EQ(gui.framework.HoverControl(), button);
  ASSERT_EQ(gui.framework.FocusedControl(), button);
  // The container goes first: its children no longer reach the frame through their parents.
  DestroyGuiComponent(container);
  EXPECT_EQ(gui.framework.HoverControl(), nullptr);
  EXPECT_EQ(gui.framework.FocusedControl(), nullptr);
  gui.framework.MouseMove(0, 60, 60);  // would touch the freed button otherwise
}

TEST(GuiFramework, FramesAndActivation) {
  TDefaultFontScope font(TFakeFont::Make());
  THeadlessFramework gui(100, 100, 100, 100);
  TGuiFramework& fw = gui.framework;
  EXPECT_EQ(fw.GetFrameCount(), 1);
  EXPECT_EQ(fw.ActiveFrameIndex(), 0);
  TGuiFrame* menu = fw.AddFrame("menu", false);
  EXPECT_EQ(menu->Framework(), &fw);
  EXPECT_EQ(fw.FindFrame("menu"), menu);
  auto* button = Place(NewGuiComponent<TGuiButton>("b", menu), 0, 0, 50, 50);
  EXPECT_EQ(fw.ControlAt(10, 10), nullptr);  // only the active frame is hit-tested
  fw.SetActiveFrame("menu");
  fw.MouseMove(0, 10, 10);
  EXPECT_EQ(fw.FocusedControl(), button);
  fw.SetActiveFrame("menu");  // activating clears focus and hover
  EXPECT_EQ(fw.FocusedControl(), nullptr);
  EXPECT_EQ(fw.HoverControl(), nullptr);
  fw.MouseMove(0, 10, 10);
  fw.Clear();
  EXPECT_EQ(fw.GetFrameCount(), 0);
  EXPECT_EQ(fw.ActiveFrameIndex(), -1);
  EXPECT_EQ(fw.FocusedControl(), nullptr);
  EXPECT_EQ(fw.ControlAt(10, 10), nullptr);
}

TEST(GuiFramework, SnapsToPixelsAndLeavesValuesWithoutAViewport) {
  THeadlessFramework gui(800, 600, 1024, 768);
  struct Case {
    float in, x, y;
  };
  // Scale 1.28: 2 design units are 2.56 pixels, snapped to 3 pixels.
  const Case cases[] = {{2, 3 / 1.28f, 3 / 1.28f}, {0, 0, 0}, {-2, -3 / 1.28f, -3 / 1.28f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(gui.framework.SnapX(c.in), c.x);
    EXPECT_FLOAT_EQ(gui.framework.SnapY(c.in), c.y);
  }
  THeadlessFramework even(4, 4, 2, 2);  // scale 0.5: 1 unit is half a pixel, ties go to even
  EXPECT_EQ(even.framework.SnapX(1), 0);
  EXPECT_EQ(even.framework.SnapX(3), 4);

  THeadlessFramework minimised(800, 600, 0, 0);
  EXPECT_EQ(minimised.framework.SnapX(2.5f), 2.5f);
  EXPECT_EQ(minimised.framework.SnapY(2.5f), 2.5f);
  minimised.framework.SetDesignSize(0, 0);  // 0 / 0 scale
  EXPECT_EQ(minimised.framework.SnapX(1.5f), 1.5f);
}

TEST(GuiFramework, TheActiveFrameworkIsTheNewestLiveOne) {
  THeadlessFramework first(10, 10, 10, 10);
  EXPECT_EQ(GetActiveGuiFramework(), &first.framework);
  {
    THeadlessFramework second(10, 10, 10, 10);
    EXPECT_EQ(GetActiveGuiFramework(), &second.framework);
  }
  EXPECT_EQ(GetActiveGuiFramework(), &first.framework);
}

TEST(GuiMouse, PositionsScaleByTheDrawableOverTheWindow) {
  struct Case {
    int ww, wh, dw, dh, x, y, ex, ey;
  };
  const Case cases[] = {
      {640, 480, 1280, 960, 320, 240, 640, 480},  // a double-density display
      {640, 480, 640, 480, 17, 33, 17, 33},
      {0, 0, 640, 480, 17, 33, 17, 33},  // no size yet: unchanged
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    ScaleMouseToDrawable(c.ww, c.wh, c.dw, c.dh, x, y);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

}  // namespace
