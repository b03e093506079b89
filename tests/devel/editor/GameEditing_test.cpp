// The editor session without GL: the venue loaded as the [Editor] settings say, picking under
// the cursor, the keys, dragging through the logic step, and leaving with and without changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "EditorTestSupport.h"
#include "devel/GameEditing.h"
#include "devel/ToolInput.h"
#include "engine/input/InputManager.h"
#include "engine/render/DevelDraw.h"
#include "game/scene/GameObjects.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/game/scene/SceneTestSupport.h"

using namespace editor_test;
using devel_test::Press;

namespace {

// The cursor where the test puts it, over the window in front (client origin at 0, 0).
class TCursor : public ICursorSource {
public:
  int x = 0, y = 0;
  bool left = false, right = false;
  bool IsForeground() override { return true; }
  void GetCursorPos(int& cx, int& cy) override { cx = x; cy = y; }
  void SetCursorPos(int cx, int cy) override { x = cx; y = cy; }
  void GetClientOrigin(int& ox, int& oy) override { ox = oy = 0; }
  bool IsButtonDown(int code) override { return (code == 1 && left) || (code == 2 && right); }
};

struct TWantAll : IToolInput {
  bool WantsKeyboard() const override { return true; }
  bool WantsMouse() const override { return true; }
};

// Gates along the camera's view from its start, a start point without a model, and one gate
// whose model the camera cannot see.
const std::string kTrack = GameSceneText(
    GameObjectText("Far", "CheckpointLeft", "Race", "", "", "X=\"256.5\" Y=\"117\" Z=\"0\"") +
    GameObjectText("Near", "CheckpointLeft", "Race", "", "", "X=\"255\" Y=\"97\" Z=\"0\"") +
    GameObjectText("Start1", "StartPoint", "Race", "", "", "X=\"240\" Y=\"97\" Z=\"0\""));

class EditingTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFakeModels();
    folder.Write("buoy.sob", "model");
    folder.Write("marker.sob", "model");
    folder.Write("icon.sob", "model");
    folder.Write("ramp.sob", "model");
    folder.Write("buoy.phys", kBuoyPhys);
    folder.Write("sphere.coll", kSphereColl);
    folder.Write("GameLibrary.xml", kDefaultLibrary);
    folder.Write("static.xml", "<Scene><Root/></Scene>");
    folder.Write("nature.xml", "<Nature/>");
    folder.Write("Island_Scenery.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Scenery><ScenePath></ScenePath><ObjectsScene>static.xml</ObjectsScene>
<Day><Dummy/><DayTime Name="Noon"><NatureFile>nature.xml</NatureFile></DayTime></Day>
<GameScenes><Dummy/><GameScene Name="Track" Filename="track.xml"/></GameScenes></Scenery>
)");
    folder.Write("track.xml", kTrack);
    settings = std::make_unique<TIniFile>(folder.Write("Development.ini", "[Editor]\nDayTime=Noon\nGameScene=Track\n"));
    auto source = std::make_unique<TCursor>();
    cursor = source.get();
    input.MouseReader().SetSource(std::move(source));
    session = std::make_unique<TGameEditing>(input);
    session->SetSettings(settings.get());
    session->viewWidth = kWidth;
    session->viewHeight = kHeight;
    session->terminate = [this] { ++terminated; };
    session->showCursor = [](bool) {};
  }
  void TearDown() override {
    session.reset();
    library.reset();
    SetToolInput(nullptr);
    TCheckpoint::KeepGatesStill = false;
    TCourseMarker::ShowMarkers = false;
    PropModelSupport() = SolidPropModelSupport();
  }
  void Load() {
    session->Load();
    TCamera& camera = *session->Camera();
    camera.SetAspect(float(kWidth) / float(kHeight));
    camera.Apply();
  }
  // Moves the cursor to a client point and runs one logic step.
  void Step(int x, int y) {
    cursor->x = x;
    cursor->y = y;
    input.MouseReader().Update();
    session->Update(0.025);
    session->Camera()->Apply();
  }
  TGameObject* Object(const std::string& name) const {
    TGameScene& scene = *session->GameScene();
    for (int i = 0; i < scene.ObjectCount(); ++i)
      if (scene.GetObject(i)->GetName() == name) return scene.GetObject(i);
    return nullptr;
  }

  TGameFolder folder;
  TPhysicsSolver solver;
  TInputManager input;
  TCursor* cursor = nullptr;
  std::unique_ptr<TIniFile> settings;
  std::unique_ptr<TGameLibrary> library;
  std::unique_ptr<TGameEditing> session;
  int terminated = 0;
};

TEST_F(EditingTest, LoadsTheSceneTheSettingsNameAndPlacesCameraAndGizmo) {
  Load();
  ASSERT_NE(session->GameScene(), nullptr);
  EXPECT_TRUE(session->GameScene()->Loaded());
  EXPECT_EQ(session->GameScene()->ObjectCount(), 3);
  EXPECT_EQ(session->Camera()->GetPosition(), TGameEditing::kCameraStart);
  EXPECT_FLOAT_EQ(session->Camera()->GetNearPlane(), 0.05f);
  ASSERT_NE(session->Gizmo(), nullptr);
  EXPECT_EQ(Manipulator(), session->Gizmo());
  EXPECT_EQ(session->Gizmo()->GetWorldPosition(), TGameEditing::kGizmoStart);
  ASSERT_NE(session->ControlWindow(), nullptr);
  EXPECT_TRUE(session->ControlWindow()->Visible());
  EXPECT_EQ(session->ControlWindow()->form.Scene(), session->GameScene());
}

TEST_F(EditingTest, AnUnknownGameSceneFailsTheLoad) {
  settings->WriteString("Editor", "GameScene", "Nowhere");
  EXPECT_THROW(session->Load(), EEngineError);
}

TEST_F(EditingTest, PicksTheNearestBoxUnderTheCursorAndNothingOutOfView) {
  Load();
  const TPickView view = session->CurrentView();
  int x, y;
  // Both gates' boxes lie on this line of sight: the nearer one wins though the far one comes
  // first in the scene.
  CursorAt(view, Vec3Make(256, 117, 1), x, y);
  EXPECT_EQ(session->PickObject(view, x, y), Object("Near"));
  // Beside the near gate's box, the far one shows.
  CursorAt(view, Vec3Make(257.5f, 117, 1), x, y);
  EXPECT_EQ(session->PickObject(view, x, y), Object("Far"));
  // The box centre is the model's own: its top (z up to 3) is picked too.
  CursorAt(view, Vec3Make(255, 97, 2.8f), x, y);
  EXPECT_EQ(session->PickObject(view, x, y), Object("Near"));
  // A model the camera cannot see is never picked, even with its box under the cursor.
  TPropModelSupport& models = PropModelSupport();
  const auto worldBounds = models.WorldBounds;
  TSceneObject* nearModel = Object("Near")->GetProp()->GetModel();
  models.WorldBounds = [worldBounds, nearModel](TSceneObject& m) {
    TPropBounds b = worldBounds(m);
    if (&m == nearModel) b.Min = b.Max = b.Centre = Vec3Make(0, -500, 0);
    return b;
  };
  CursorAt(view, Vec3Make(256, 117, 1), x, y);
  EXPECT_EQ(session->PickObject(view, x, y), Object("Far"));
  // "Filter View" lists by the same test.
  EXPECT_FALSE(session->InView(*Object("Near")));
  EXPECT_TRUE(session->InView(*Object("Far")));
  models.WorldBounds = worldBounds;
  // Empty sky: nothing.
  EXPECT_EQ(session->PickObject(view, 5, 5), nullptr);
}

// A craft node carrying a model (the fake 2 x 2 x 4 box) on itself.
class TModelCraft : public TSceneNode, public IBoatCraft {
public:
  explicit TModelCraft(std::string name) : TSceneNode(std::move(name)) { model = std::make_unique<TFakeModel>(this); }
  TSceneNode* CraftNode() override { return this; }
  int SkinCount() const override { return 0; }
  std::string SkinName(int) const override { return {}; }
  void UseSkin(int) override {}
  void UseSkinByName(const std::string&) override {}
  TSceneObject* CraftModel() override { return model.get(); }
  std::unique_ptr<TFakeModel> model;
};

TEST_F(EditingTest, ABoatWithACraftIsPickedByTheCraftsModel) {
  Load();
  BoatCraftLoader() = [](TSceneNode* parent, const std::string& name, const std::string&) -> IBoatCraft* {
    return parent->CreateChild<TModelCraft>(name);
  };
  folder.Write("racer.boat", "<Boat/>");
  auto* boat = CreateGameObject<TBoat>(*session->GameScene(), "", "Boat1");
  boat->SetPosition(Vec3Make(250, 90, 0));
  boat->SetBoatFile(folder.Base() + "data/racer.boat");
  boat->UpdateWorld(true);
  ASSERT_NE(boat->GetCraft(), nullptr);
  const TPickView view = session->CurrentView();
  int x, y;
  CursorAt(view, Vec3Make(250, 90, 1), x, y);
  EXPECT_EQ(session->PickObject(view, x, y), boat);
  BoatCraftLoader() = nullptr;
}

TEST_F(EditingTest, AClickSelectsAndAClickIntoTheSkyKeepsTheSelection) {
  Load();
  int x, y;
  CursorAt(session->CurrentView(), Vec3Make(255, 97, 1), x, y);
  Step(x, y);
  Press(input, 1);
  EXPECT_EQ(session->EditorWindow().Selection(), Object("Near"));
  devel_test::Release(input, 1);
  Step(5, 5);
  Press(input, 1);
  devel_test::Release(input, 1);
  EXPECT_EQ(session->EditorWindow().Selection(), Object("Near"));
}

// A mouse button as the window delivers it, with the point where it went down or up.
void ButtonAt(TInputManager& input, int x, int y, bool down) {
  TInputMessage m;
  m.kind = down ? TInputMessageKind::ButtonDown : TInputMessageKind::ButtonUp;
  m.code = VK_LBUTTON;
  m.hasPoint = true;
  m.x = x;
  m.y = y;
  input.ProcessInput(m);
}

// The pointer moved and clicked between two steps (a motion and a click in one frame): the pick
// and the gizmo's grab go by the click's own point, not by where the last step saw the cursor.
TEST_F(EditingTest, PickAndGrabUseThePointOfTheClick) {
  Load();
  const TPickView view = session->CurrentView();
  int nearX, nearY, farX, farY;
  CursorAt(view, Vec3Make(255, 97, 1), nearX, nearY);
  CursorAt(view, Vec3Make(257.5f, 117, 1), farX, farY);
  struct TCase {
    const char* what;
    int steppedX, steppedY, clickX, clickY;
    const char* selected;
  };
  const TCase cases[] = {
      {"the last step saw the sky, the click is on a gate", 5, 5, nearX, nearY, "Near"},
      {"the last step saw one gate, the click is on the other", nearX, nearY, farX, farY, "Far"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Step(c.steppedX, c.steppedY);
    ButtonAt(input, c.clickX, c.clickY, true);
    ButtonAt(input, c.clickX, c.clickY, false);
    EXPECT_EQ(session->EditorWindow().Selection(), Object(c.selected));
  }

  // The gizmo on the far gate, hovered nowhere at the last step; the press lands on its X axis:
  // the axis is grabbed (nothing is picked) and the drag moves the gate along X.
  TGameObject* gate = Object("Far");
  Step(5, 5);
  TManipulator& gizmo = *session->Gizmo();
  ASSERT_EQ(gizmo.Attached(), gate);
  ASSERT_EQ(gizmo.GrabbedAxis(), TManipulator::AxisNone);
  const float size = gizmo.GizmoSize(view);
  int x, y, ex, ey;
  CursorAt(view, gate->GetPosition() + Vec3Make(size * 0.6f, 0, 0), x, y);
  CursorAt(view, gate->GetPosition() + Vec3Make(size, 0, 0), ex, ey);
  cursor->left = true;
  ButtonAt(input, x, y, true);
  EXPECT_EQ(gizmo.GrabbedAxis(), TManipulator::AxisX);
  EXPECT_EQ(session->EditorWindow().Selection(), gate);
  const TVec3 before = gate->GetPosition();
  Step(x, y);
  Step(ex, ey);
  EXPECT_GT(gate->GetPosition().x, before.x);
  EXPECT_EQ(gate->GetPosition().y, before.y);
  cursor->left = false;
  ButtonAt(input, ex, ey, false);
  Step(ex, ey);
}

TEST_F(EditingTest, GizmoKeysAndTabTwiceRestoresModeAndCaption) {
  Load();
  TManipulator& gizmo = *session->Gizmo();
  IEditorWindow& window = session->EditorWindow();
  Press(input, 'R');
  EXPECT_EQ(gizmo.Mode, TManipulator::ModeRotate);
  Press(input, 'T');
  EXPECT_EQ(gizmo.Mode, TManipulator::ModeTranslate);
  Press(input, VK_TAB);
  EXPECT_EQ(gizmo.CoordSystem(), TManipulator::CoordLocal);
  EXPECT_EQ(window.Caption(), "Tessaloure (Local CoordSys)");
  Press(input, VK_TAB);
  EXPECT_EQ(gizmo.CoordSystem(), TManipulator::CoordWorld);
  EXPECT_EQ(window.Caption(), "Tessaloure (World CoordSys)");

  // While a tool window has the keyboard, nothing reaches the session.
  TWantAll toolWindow;
  SetToolInput(&toolWindow);
  Press(input, 'R');
  Press(input, VK_TAB);
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(gizmo.Mode, TManipulator::ModeTranslate);
  EXPECT_EQ(gizmo.CoordSystem(), TManipulator::CoordWorld);
  EXPECT_EQ(terminated, 0);
}

TEST_F(EditingTest, DraggingAGrabbedAxisMovesTheSelectionStepByStep) {
  Load();
  TGameObject* gate = Object("Near");
  session->EditorWindow().Select(gate);
  Step(5, 5);  // the gizmo attaches to the selection
  TManipulator& gizmo = *session->Gizmo();
  ASSERT_EQ(gizmo.Attached(), gate);
  // Hover over the X axis, press, and move the mouse toward its end.
  const TPickView view = session->CurrentView();
  const float size = gizmo.GizmoSize(view);
  int x, y, ex, ey;
  CursorAt(view, gate->GetPosition() + Vec3Make(size * 0.6f, 0, 0), x, y);
  CursorAt(view, gate->GetPosition() + Vec3Make(size, 0, 0), ex, ey);
  Step(x, y);
  ASSERT_EQ(gizmo.GrabbedAxis(), TManipulator::AxisX);
  cursor->left = true;
  Press(input, 1);
  EXPECT_EQ(session->EditorWindow().Selection(), gate);  // a press on the axis picks nothing
  Step(x, y);  // captures at the cursor
  EXPECT_TRUE(input.MouseReader().Captured());
  const TVec3 before = gate->GetPosition();
  Step(ex, ey);
  EXPECT_GT(gate->GetPosition().x, before.x);
  EXPECT_EQ(gate->GetPosition().y, before.y);
  EXPECT_TRUE(session->Modified());
  cursor->left = false;
  Step(ex, ey);
  EXPECT_FALSE(input.MouseReader().Captured());
}

TEST_F(EditingTest, EscLeavesAtOnceWithoutChangesAndAsksWithThem) {
  Load();
  int asked = 0, answer = -1;
  session->askSave = [&](const std::string&) {
    ++asked;
    return answer;
  };
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(asked, 0);

  // Changes: cancel stays; no leaves as it is; yes saves first.
  const std::string file = session->GameScene()->GameSceneFile();
  Object("Near")->SetPosition(Vec3Make(1, 2, 3));
  session->SetModified(true);
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(terminated, 1);
  answer = 0;
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(terminated, 2);
  EXPECT_EQ(devel_test::ReadText(file), kTrack);
  answer = 1;
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(terminated, 3);
  EXPECT_FALSE(session->Modified());
  EXPECT_NE(devel_test::ReadText(file).find("X=\"1\" Y=\"2\" Z=\"3\""), std::string::npos);
  EXPECT_EQ(asked, 3);
  // The tool's other unsaved work (the tuning windows) is asked about after the scene and may
  // keep the editor running.
  session->mayLeave = [] { return false; };
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(terminated, 3);
}

// A change made in the control window counts as much as a drag: Esc asks.
TEST_F(EditingTest, EscAsksAfterAChangeInTheControlWindow) {
  Load();
  int asked = 0;
  session->askSave = [&](const std::string&) {
    ++asked;
    return -1;
  };
  TEditorForm& form = session->ControlWindow()->form;
  for (size_t i = 0; i < form.classList.size(); ++i)
    if (form.classList[i].first == "NavPoint") form.classIndex = int(i);
  form.btnCreateGameObjectInstanceClick();
  ASSERT_TRUE(session->Modified());
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(terminated, 0);
}

// Physics let run in the editor moves props by itself (a barrel falls): the scene is modified,
// so leaving asks and the designer learns of it, and a save writes where the barrel is now.
// Paused, nothing moves and nothing is marked.
TEST_F(EditingTest, PhysicsThatMovesAPropMarksTheSceneModified) {
  const std::string barrelAt = "X=\"250\" Y=\"90\" Z=\"5\"";
  folder.Write("track.xml", GameSceneText(GameObjectText("Near", "CheckpointLeft", "Race", "", "", "X=\"255\" Y=\"97\" Z=\"0\"") +
                                          GameObjectText("Barrel", "Obstacle", "Props", "Prop=\"barrel\"", "", barrelAt)));
  bool running = false;
  session->physicsRunning = [&] { return running; };
  int asked = 0, answer = -1;
  session->askSave = [&](const std::string&) {
    ++asked;
    return answer;
  };
  Load();
  const std::string file = session->GameScene()->GameSceneFile();
  TGameObject* barrel = Object("Barrel");
  ASSERT_NE(barrel, nullptr);
  const TMat4 start = barrel->GetLocalMatrixRef();
  // Logic steps, each after a solver step while physics runs (the engine's order).
  const auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      if (running) solver.Step(0.0125);
      Step(5, 5);
    }
  };
  run(40);
  EXPECT_EQ(barrel->GetLocalMatrixRef(), start);
  EXPECT_FALSE(session->Modified());

  running = true;  // "Physics Paused" unticked
  run(40);
  ASSERT_NE(barrel->GetLocalMatrixRef(), start);
  EXPECT_TRUE(session->Modified());
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(terminated, 0);

  // Saved, then moved by a step that no logic step has seen yet: Esc looks first.
  session->ControlWindow()->form.btnSaveSceneClick();
  EXPECT_FALSE(session->Modified());
  EXPECT_EQ(devel_test::ReadText(file).find(barrelAt), std::string::npos);
  solver.Step(0.0125);
  answer = 0;
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(terminated, 1);
}

// Running physics that moves nothing (the gates stand still in the editor, the start point has
// no body) leaves the scene as it was loaded: Esc leaves without asking.
TEST_F(EditingTest, PhysicsThatMovesNothingLeavesTheSceneUnmodified) {
  session->physicsRunning = [] { return true; };
  int asked = 0;
  session->askSave = [&](const std::string&) { return ++asked, -1; };
  Load();
  for (int i = 0; i < 40; ++i) {
    solver.Step(0.0125);
    Step(5, 5);
  }
  EXPECT_FALSE(session->Modified());
  devel_test::Release(input, VK_ESCAPE);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(terminated, 1);
}

// A program folder the editor may not write to: the layout cannot be kept, which is said once,
// and Esc still ends the editor. (Root writes into a read-only folder: there a folder in the
// layout file's place refuses the write.)
TEST_F(EditingTest, EscEndsTheEditorInAReadOnlyProgramFolder) {
  Load();
  std::vector<std::string> boxes;
  SetMessageBoxSink([&](const std::string& line) { boxes.push_back(line); });
  const std::string base = folder.Base();
  const bool root = geteuid() == 0;
  if (root)
    fs::create_directories(base + "EditorCfg.ini/taken");
  else
    ASSERT_EQ(chmod(base.c_str(), 0555), 0);
  devel_test::Release(input, VK_ESCAPE);
  session->Closing();  // ending once more says nothing more
  if (!root) chmod(base.c_str(), 0755);
  SetMessageBoxSink(nullptr);
  EXPECT_EQ(terminated, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Unable to write to " + base + "EditorCfg.ini"), std::string::npos) << boxes[0];
  EXPECT_FALSE(fs::is_regular_file(base + "EditorCfg.ini"));
}

// Ended by a signal, the editor keeps unsaved changes in an autosave beside the scene file,
// never over it, and logs the name; a second autosave takes the next free name.
TEST_F(EditingTest, ASignalWritesUnsavedChangesToAnAutosaveBesideTheScene) {
  Load();
  const std::string file = session->GameScene()->GameSceneFile();
  session->Interrupted();  // nothing changed: nothing written
  EXPECT_FALSE(fs::exists(file.substr(0, file.size() - 4) + ".autosave.xml"));
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const std::string expected = file.substr(0, file.size() - 4) + ".autosave" + (n ? "1" : "") + ".xml";
    EXPECT_EQ(session->AutosaveFile(), expected);
    Object("Near")->SetPosition(Vec3Make(1, 2, 3 + float(n)));
    session->SetModified(true);
    session->Interrupted();
    EXPECT_EQ(devel_test::ReadText(file), kTrack);
    EXPECT_NE(devel_test::ReadText(expected).find("X=\"1\" Y=\"2\" Z=\"" + std::to_string(3 + n) + "\""),
              std::string::npos);
    EXPECT_TRUE(folder.log.Contains("Unsaved changes written to " + expected));
  }
}

}  // namespace
