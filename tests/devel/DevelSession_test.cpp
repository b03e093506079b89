// The devel session's free camera, its modifiers, and the devel manager with its bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "devel/DevelManager.h"
#include "devel/DevelSession.h"
#include "devel/ToolInput.h"
#include "engine/input/InputManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/Xml.h"
#include "tests/devel/DevelTestSupport.h"

using namespace devel_test;

namespace {

// The three components are compared with one tolerance, and the label names the failing case.
void ExpectNear(const TVec3& a, const TVec3& b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A fake cursor is installed as the mouse source. A raw pointer is kept so tests can move the
// cursor after the mouse reader takes ownership.
class FlyCamera : public ::testing::Test {
protected:
  void SetUp() override {
    auto cursor = std::make_unique<TFakeCursor>();
    cursor_ = cursor.get();
    input_.MouseReader().SetSource(std::move(cursor));
  }
  // Each step reads the mouse before flying, so a cursor change is acted on in the same step.
  void Steps(int count, double dt) {
    for (int i = 0; i < count; ++i) {
      input_.MouseReader().Update();
      session_.FlyCamera(dt);
    }
  }
  TGameCamera& Camera() { return *session_.Camera(); }

  TInputManager input_;
  // session_ is declared after input_ and is built from it, so input_ is constructed first and
  // destroyed last.
  TFreeFlySession session_{input_};
  TFakeCursor* cursor_ = nullptr;
};

TEST_F(FlyCamera, KeysMoveAlongTheCameraAxes) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int steps;
    TVec3 moved;
  };
  // Forty steps of 0.025 s make 1 s. A plain key moves 25 m, and Shift+W moves 400 m, 16 times as
  // far. Opposite keys cancel, and two keys for the same direction count once.
  const Case cases[] = {
      {"W and S cancel", {'W', 'S'}, 40, {0, 0, 0}},
      {"Shift+W: 400 m in 40 steps", {VK_SHIFT, 'W'}, 40, {0, 400, 0}},
      {"W", {'W'}, 40, {0, 25, 0}},
      {"S", {'S'}, 40, {0, -25, 0}},
      {"D", {'D'}, 40, {25, 0, 0}},
      {"A", {'A'}, 40, {-25, 0, 0}},
      {"E", {'E'}, 40, {0, 0, 25}},
      {"Page Up", {VK_PRIOR}, 40, {0, 0, 25}},
      {"C", {'C'}, 40, {0, 0, -25}},
      {"Page Down", {VK_NEXT}, 40, {0, 0, -25}},
      {"E and Page Up count once", {'E', VK_PRIOR}, 40, {0, 0, 25}},
      {"nothing held", {}, 40, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The rotation is reset for each case so the camera axes are the world axes, whatever earlier
    // cases did.
    Camera().GetLocalMatrixRef() = Mat4Identity;
    Camera().SetPosition({1, 2, 3});
    for (int key : c.keys) Press(input_, key);
    Steps(c.steps, 0.025);
    // Keys are released before the check, so the next case starts with nothing held.
    ReleaseAll(input_);
    ExpectNear(Camera().GetWorldPosition(), Vec3Add({1, 2, 3}, c.moved), 1e-3f, c.name);
  }
}

// After a quarter turn about Z, W follows the camera's own Y axis: 1 s at 25 m/s gives 25 m along
// that axis from the origin.
TEST_F(FlyCamera, MovesAlongTheTurnedAxes) {
  Camera().RotateLocalZ(static_cast<float>(M_PI / 2));  // now looks along -X or +X
  const TVec3 forward = Camera().GetLocalAxisY();
  Press(input_, 'W');
  Steps(40, 0.025);
  ExpectNear(Camera().GetWorldPosition(), Vec3Scale(forward, 25), 1e-3f, "W after a quarter turn");
}

// Q rolls 1 rad in 40 steps about the viewing axis, so the X axis ends at cos(1) to world X. Z and
// Y then each roll back 0.5 rad in 20 steps, 1 rad together.
TEST_F(FlyCamera, QRollsAboutTheViewingAxisInPlaceAndZUndoesIt) {
  Camera().SetPosition({4, 5, 6});
  Press(input_, 'Q');
  Steps(40, 0.025);
  ReleaseAll(input_);
  ExpectNear(Camera().GetWorldPosition(), {4, 5, 6}, 1e-5f, "roll keeps the position");
  ExpectNear(Camera().GetWorldAxisY(), {0, 1, 0}, 1e-5f, "roll keeps the viewing axis");
  EXPECT_NEAR(Vec3Dot(Camera().GetWorldAxisX(), {1, 0, 0}), std::cos(1.0f), 1e-4f);
  for (int key : {'Z', 'Y'}) {
    Press(input_, key);
    Steps(20, 0.025);
    ReleaseAll(input_);
  }
  ExpectNear(Camera().GetWorldAxisX(), {1, 0, 0}, 1e-4f, "Z and Y roll back");
}

TEST_F(FlyCamera, MouseTurnsOnlyWhileCaptured) {
  TMouseReader& mouse = input_.MouseReader();
  mouse.SetCapturePoint(50, 40);
  Camera().SetPosition({7, 8, 9});
  Camera().UpdateWorld(true);
  // Before capture, cursor movement must leave the matrix exactly unchanged.
  const TMat4 before = Camera().GetWorldMatrixRef();

  cursor_->x += 30;
  cursor_->y += 20;
  Steps(1, 0.025);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Camera().GetWorldMatrixRef()[r][c], before[r][c]);

  mouse.SetCaptured(true);
  // Capturing moves the cursor to the capture point, which the fake cursor reports as (250, 140).
  EXPECT_EQ(cursor_->x, 250);  // moved to the capture point
  EXPECT_EQ(cursor_->y, 140);
  // The expected angles give 0.004 rad per pixel on both axes: 100 pixels across give 0.4 rad of
  // yaw, and 50 pixels down give 0.2 rad of pitch. After each step, the cursor is put back at the
  // capture point.
  cursor_->x += 100;  // yaw only: 0.4 rad
  Steps(1, 0.025);
  ExpectNear(Camera().GetWorldPosition(), {7, 8, 9}, 1e-5f, "yaw keeps the position");
  const TVec3 y = Camera().GetWorldAxisY();
  // Yaw keeps the viewing axis level.
  EXPECT_NEAR(y.z, 0.0f, 1e-6f);
  EXPECT_NEAR(std::acos(Vec3Dot(y, {0, 1, 0})), 0.4f, 1e-4f);
  EXPECT_EQ(cursor_->x, 250);  // held at the capture point

  cursor_->y += 50;  // pitch only: 0.2 rad
  Steps(1, 0.025);
  ExpectNear(Camera().GetWorldPosition(), {7, 8, 9}, 1e-5f, "pitch keeps the position");
  // Pitch turns about the camera's own X axis, which stays level: the horizon does not tilt.
  EXPECT_NEAR(Camera().GetWorldAxisX().z, 0.0f, 1e-6f);
  EXPECT_NEAR(std::asin(std::fabs(Camera().GetWorldAxisY().z)), 0.2f, 1e-4f);
}

// With W and Q held, a NaN or infinite step changes neither position nor rotation, checked with
// zero tolerance. Clearing flyEnabled stops flight even for a normal step.
TEST_F(FlyCamera, NonFiniteStepsAndDisabledFlightLeaveTheCameraAlone) {
  Camera().SetPosition({1, 1, 1});
  Camera().UpdateWorld(true);
  Press(input_, 'W');
  Press(input_, 'Q');
  for (double dt : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    session_.Update(dt);
    ExpectNear(Camera().GetWorldPosition(), {1, 1, 1}, 0, "non-finite step");
    ExpectNear(Camera().GetWorldAxisX(), {1, 0, 0}, 0, "non-finite step");
  }
  session_.flyEnabled = false;
  session_.Update(0.025);
  ExpectNear(Camera().GetWorldPosition(), {1, 1, 1}, 0, "fly disabled");
}

// A new session creates its own scene and a camera that is a child of it, with a 60 degree
// vertical field of view, a far plane at 2000, and flight on.
TEST(DevelSession, SceneAndCameraAsCreated) {
  TInputManager input;
  TFreeFlySession session(input);
  ASSERT_NE(session.Scene(), nullptr);
  ASSERT_NE(session.Camera(), nullptr);
  EXPECT_EQ(session.Scene()->GetName(), std::string(1, static_cast<char>(128)));
  EXPECT_EQ(session.Camera()->GetName(), std::string(1, static_cast<char>(128)) + "camera");
  EXPECT_EQ(session.Camera()->GetParent(), session.Scene());
  EXPECT_FLOAT_EQ(session.Camera()->GetFovY(), 60.0f);
  EXPECT_FLOAT_EQ(session.Camera()->GetFarPlane(), 2000.0f);
  EXPECT_TRUE(session.flyEnabled);
}

TEST(DevelSession, ModifiersFromTheHeldKeys) {
  TInputManager input;
  TFreeFlySession session(input);
  struct Case {
    std::vector<int> keys;
    int modifiers;
  };
  // Modifiers is a bit set: Shift 1, Alt 2, Ctrl 4, so Ctrl+Alt gives 6 and all three give 7.
  const Case cases[] = {{{}, 0},
                        {{VK_SHIFT}, 1},
                        {{VK_MENU}, 2},
                        {{VK_CONTROL}, 4},
                        {{VK_CONTROL, VK_MENU}, 6},
                        {{VK_CONTROL, VK_MENU, VK_SHIFT}, 7}};
  for (const Case& c : cases) {
    for (int key : c.keys) Press(input, key);
    EXPECT_EQ(session.Modifiers(), c.modifiers) << c.keys.size();
    ReleaseAll(input);
  }
}

// Raw presses reach the engine through the session with the modifiers held at that moment. The
// engine here is made from an Engine.ini that was never written.
TEST(DevelSession, RawKeysReachTheEnginesDevelKeysWithTheirModifiers) {
  TTempFolder folder("keys");
  TFakeHost host;
  auto engine = MakeEngine(folder.Path() / "Engine.ini", host);
  engine->EnableDevel(false);
  TInputManager input;
  auto session = std::make_unique<TFreeFlySession>(input);

  struct Case {
    const char* name;
    std::vector<int> held;
    bool toggles;
  };
  const Case cases[] = {{"plain N", {}, false},
                        {"Ctrl+N", {VK_CONTROL}, false},
                        {"Ctrl+Alt+N", {VK_CONTROL, VK_MENU}, true},
                        {"Ctrl+Alt+Shift+N", {VK_CONTROL, VK_MENU, VK_SHIFT}, true}};
  for (const Case& c : cases) {
    const bool before = engine->Devel().showSceneNodes;
    for (int key : c.held) Press(input, key);
    Press(input, 'N');
    ReleaseAll(input);
    // before != c.toggles flips the expectation only in the toggling cases; the others must leave
    // the flag as it was.
    EXPECT_EQ(engine->Devel().showSceneNodes, before != c.toggles) << c.name;
  }
  // Once freed, the session hears nothing.
  session.reset();
  const bool before = engine->Devel().showSceneNodes;
  Press(input, VK_CONTROL);
  Press(input, VK_MENU);
  Press(input, 'N');
  EXPECT_EQ(engine->Devel().showSceneNodes, before);
}

// Logs each overridden call into the test's vector. Activate still runs the base version, so the
// base activation work happens.
class TRecordingSession : public TDevelSession {
public:
  TRecordingSession(TInputManager& input, std::vector<std::string>& calls) : TDevelSession(input), calls_(calls) {}
  void Load() override { calls_.push_back("Load"); }
  void Activate() override {
    calls_.push_back("Activate");
    TDevelSession::Activate();
  }
  void Update(double dt) override { calls_.push_back("Update " + std::to_string(dt)); }

private:
  // Refers to the test's vector, which outlives every session created in the test.
  std::vector<std::string>& calls_;
};

TEST(DevelManager, LoadWithoutASessionFailsTheAssertion) {
  TInputManager input;
  TDevelManager manager(input);
  // Constructing the manager registers it, so DevelManager() returns it.
  EXPECT_EQ(DevelManager(), &manager);
  try {
    manager.Load();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // The assertion message names the missing session and the DevelManagement context.
    EXPECT_NE(std::string(e.what()).find("No session for loading!"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("DevelManagement"), std::string::npos) << e.what();
  }
  // Update with no session must not throw.
  manager.Update(0.025);  // no session: nothing
}

TEST(DevelManager, LoadsThenActivatesAndForwardsSteps) {
  TTempFolder folder("manager");
  TFakeHost host;
  auto engine = MakeEngine(folder.Path() / "Engine.ini", host);
  TInputManager input;
  std::vector<std::string> calls;
  {
    TDevelManager manager(input);
    auto session = std::make_unique<TRecordingSession>(input, calls);
    TRecordingSession* raw = session.get();
    manager.SetSession(std::move(session));
    manager.Load();
    manager.Update(0.025);
    // UpdateInterface adds no entry, so it does not reach the session's Update.
    manager.UpdateInterface(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Load", "Activate", "Update " + std::to_string(0.025)}));
    // The engine draws the session's scene through its camera; the mouse is captured.
    EXPECT_EQ(engine->Scene(), raw->Scene());
    EXPECT_EQ(engine->Camera(), raw->Camera());
    // Base activation hands the session's scene and camera to the engine and captures the mouse.
    EXPECT_TRUE(input.MouseReader().Captured());
  }
  // Destroying the manager clears the registration.
  EXPECT_EQ(DevelManager(), nullptr);
}

// A damaged data file at the first load: the message as the loader gives it (file, line and
// column), in a box without the words of a crash; the session is not activated and the tool
// ends with exit code 1.
TEST(DevelManager, AFailedLoadIsReportedAsItIsAndEndsTheTool) {
  struct TDamagedScene : TDevelSession {
    using TDevelSession::TDevelSession;
    void Load() override {
      TXmlDocument document;
      document.LoadFromString("<?xml version=\"1.0\"?>\n<GameScene>\n\t<GameObject Name=\"Nav0 />\n</GameScene>\n",
                              "/data/Race1.xml");
    }
  };
  TInputManager input;
  std::vector<std::string> boxes;
  // Message boxes are collected as strings instead of being shown; the sink is removed after the
  // block.
  SetMessageBoxSink([&](const std::string& line) { boxes.push_back(line); });
  {
    TDevelManager manager(input);
    manager.SetSession(std::make_unique<TDamagedScene>(input));
    manager.Load();
    // The load failure stops before Activate, so the mouse is never captured.
    EXPECT_FALSE(input.MouseReader().Captured());  // never activated
    EXPECT_NE(manager.LoadError().find("/data/Race1.xml"), std::string::npos) << manager.LoadError();
  }
  SetMessageBoxSink(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  for (const char* part : {"Race1.xml", "line 3, column"}) EXPECT_NE(boxes[0].find(part), std::string::npos) << boxes[0];
  for (const char* crash : {"Unhandled exception", "at address"}) EXPECT_EQ(boxes[0].find(crash), std::string::npos) << boxes[0];
  // The failed load sets exit code 1 and terminates the application; DestroyApplication then
  // discards the application object.
  EXPECT_EQ(Application().ExitCode(), 1);
  EXPECT_TRUE(Application().Terminated());
  DestroyApplication();
}

TEST(DevelManager, BindingsAreTheGamesWithoutSpace) {
  TInputManager input;
  TDevelManager manager(input);
  std::vector<std::pair<int, int>> buttons;  // id, key
  for (int i = 0; i < input.ButtonCount(); ++i) {
    auto* button = static_cast<TKeyButton*>(input.GetButton(i));
    buttons.emplace_back(button->ButtonId(), button->VirtualKey());
    EXPECT_NE(button->VirtualKey(), VK_SPACE);
  }
  // Four steering buttons come first, then seven event buttons. The arrows appear twice, once for
  // steering and once for events 12 to 15.
  const std::vector<std::pair<int, int>> expected = {
      {3, VK_LEFT}, {4, VK_RIGHT}, {1, VK_UP},     {2, VK_DOWN},   {5, 'R'},      {10, VK_ESCAPE},
      {11, VK_RETURN}, {12, VK_UP}, {13, VK_DOWN}, {14, VK_RIGHT}, {15, VK_LEFT}};
  EXPECT_EQ(buttons, expected);
  // Each of the first seven events is a press event fired by buttons 4 to 10 in turn. The eighth,
  // id 2, fires on press and release, and no button in these checks is linked to it.
  ASSERT_EQ(input.EventCount(), 8);
  const int eventIds[] = {5, 10, 11, 12, 13, 14, 15, 2};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(input.GetEvent(i)->EventId(), eventIds[i]);
    EXPECT_EQ(input.GetEvent(i)->Mode(), i < 7 ? InputModePress : InputModeBoth);
  }
  // Each event button fires its own event; the steering buttons fire none.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(input.GetButton(i)->Events().empty());
  for (int i = 4; i < 11; ++i) {
    ASSERT_EQ(input.GetButton(i)->Events().size(), 1u);
    EXPECT_EQ(input.GetButton(i)->Events()[0], input.GetEvent(i - 4));
  }
}

}  // namespace

namespace {

// The camera takes the mouse only while a button is held, and only when no tool window claims the
// mouse.
TEST(FreeFlySession, CapturesTheMouseOnlyWhileAButtonIsHeld) {
  TInputManager input;
  auto cursor = std::make_unique<TFakeCursor>();
  TFakeCursor* fake = cursor.get();
  input.MouseReader().SetSource(std::move(cursor));
  TFreeFlySession session(input);
  session.Activate();
  EXPECT_FALSE(input.MouseReader().Captured());

  auto step = [&] {
    input.MouseReader().Update();
    session.Update(0.025);
  };
  const TVec3 ahead = session.Camera()->GetWorldAxisY();
  fake->x += 40;
  step();
  EXPECT_FALSE(input.MouseReader().Captured());
  // Exact equality shows the movement before capture did not turn the camera.
  EXPECT_EQ(session.Camera()->GetWorldAxisY().x, ahead.x);

  fake->button = true;
  step();  // capture starts: the cursor goes to the capture point
  EXPECT_TRUE(input.MouseReader().Captured());
  fake->x += 40;
  // Once captured, the same 40-pixel move turns the camera.
  step();
  EXPECT_NE(session.Camera()->GetWorldAxisY().x, ahead.x);

  fake->button = false;
  // Releasing the button ends the capture.
  step();
  EXPECT_FALSE(input.MouseReader().Captured());

  // A press on a tool window is the window's: the camera does not take the mouse.
  struct TWindowWantsMouse : IToolInput {
    bool WantsKeyboard() const override { return false; }
    bool WantsMouse() const override { return true; }
  } window;
  SetToolInput(&window);
  fake->button = true;
  const int x = fake->x;
  step();
  step();
  // The tool input is cleared before the checks, so the global does not point at window once the
  // test ends.
  SetToolInput(nullptr);
  EXPECT_FALSE(input.MouseReader().Captured());
  EXPECT_EQ(fake->x, x);  // the cursor stays on the window's slider
}

}  // namespace
