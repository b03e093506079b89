#include "devel/GameEditing.h"

#include <SDL.h>

#include <cmath>
#include <limits>

#include "core/Console.h"
#include "core/FileServices.h"
#include "devel/Autosave.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ToolInput.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/ground/GroundCollision.h"
#include "engine/input/InputManager.h"
#include "engine/render/DevelDraw.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraLifter.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Scene.h"
#include "engine/water/WaterBase.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"

namespace {

const char* const kCaptionLocal = "Tessaloure (Local CoordSys)";
const char* const kCaptionWorld = "Tessaloure (World CoordSys)";

TGameEditing* gEditing = nullptr;

// The model a game object is picked by: a boat's craft while it has one, else its prop's.
TSceneObject* PickModel(const TGameObject& object) {
  if (const auto* boat = dynamic_cast<const TBoat*>(&object); boat && boat->GetCraft()) {
    TSceneObject* model = boat->GetCraft()->CraftModel();
    return model && model->GetNode() ? model : nullptr;
  }
  const TProp* prop = object.GetProp();
  TSceneObject* model = prop ? prop->GetModel() : nullptr;
  return model && model->GetNode() ? model : nullptr;
}

// Whether any part of the model lies in the view's frustum (no frustum: everything does).
bool ModelInView(TSceneObject& model, const TPickView& view) {
  const TPropModelSupport& models = PropModelSupport();
  if (!view.frustum || !models.WorldBounds) return true;
  const TPropBounds world = models.WorldBounds(model);
  const TVec3 half = (world.Max - world.Min) * 0.5f;
  return view.frustum->IsBoxVisible((world.Min + world.Max) * 0.5f, half.x, half.y, half.z);
}

// Where the segment a-b first enters the box centre +/- half (a slab test); false on a miss.
bool SegmentHitsBox(const TVec3& a, const TVec3& b, const TVec3& centre, const TVec3& half, TVec3& hit) {
  const TVec3 d = b - a;
  float enter = 0.0f, leave = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float start = (&a.x)[i], delta = (&d.x)[i];
    const float low = (&centre.x)[i] - (&half.x)[i], high = (&centre.x)[i] + (&half.x)[i];
    if (delta == 0.0f) {
      if (start < low || start > high) return false;
      continue;
    }
    float t0 = (low - start) / delta, t1 = (high - start) / delta;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  hit = a + d * enter;
  return true;
}

}  // namespace

TGameEditing::TGameEditing() : TGameEditing(Root()->InputManager()) {}

TGameEditing::TGameEditing(TInputManager& input) : TDevelSession(input) {
  if (!GroundCollision()) ground_ = std::make_unique<TGroundCollision>();
  auto window = std::make_unique<TEditorWindow>(FileServices() ? FileServices()->BaseFolder() : std::string(), nullptr);
  editorWindow_ = window.get();
  window_ = std::move(window);
  TEditorForm& form = editorWindow_->form;
  form.cameraMatrix = [this] { return Camera()->GetWorldMatrixRef(); };
  form.cameraViewAxis = [this] { return Vec3Normalized(Camera()->GetWorldMatrixRef().Row(1)); };
  form.waterTop = [] {
    const TWaterBase* water = CurrentWater();
    return water ? water->Level + water->WaveRange : 0.0f;
  };
  form.physicsPaused = [] { return Engine() && Engine()->physicsPaused; };
  form.setPhysicsPaused = [](bool paused) {
    if (Engine()) Engine()->SetPhysicsPaused(paused);
  };
  form.inView = [this](const TGameObject& object) { return InView(object); };
  form.saved = [this] { KeepPlacement(); };
  gEditing = this;
  // Gates stand still in the editor: their bodies stay out of the solver.
  TCheckpoint::KeepGatesStill = true;
  // Nav and start points are seen and picked by their markers here.
  TCourseMarker::ShowMarkers = true;
  // The gizmo and the cross are drawn through globals, so the procedure outlives any one session.
  static bool registered = false;
  if (!registered) {
    registered = true;
    DbgRegisterDrawProc([] {
      if (gEditing && gEditing->ControlWindow()) gEditing->ControlWindow()->form.DrawCross();
      TManipulator* gizmo = Manipulator();
      TEngine* engine = Engine();
      if (!gizmo || !engine || !engine->Camera()) return;
      gizmo->Draw(MakePickView(*engine->Camera(), 0, 0, engine->ViewportWidth(), engine->ViewportHeight()));
    });
  }
  askSave = [](const std::string& question) { return AskYesNoCancel("Tessaloure", question); };
  physicsRunning = [] { return Engine() && !Engine()->physicsPaused; };
  showCursor = [](bool visible) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  };
}

TGameEditing::~TGameEditing() {
  if (gEditing == this) gEditing = nullptr;
  // The window first: its grid and lists point into the scene.
  window_.reset();
  editorWindow_ = nullptr;
  // Objects first: they leave the scene root, which the engine may own by now.
  gameScene_.reset();
  // The gizmo goes with the scene; when the engine freed that already, the global is clear.
  if (gizmo_ && Manipulator() == gizmo_ && gizmo_->GetParent()) gizmo_->GetParent()->FreeChild(gizmo_);
  library_.reset();
}

void TGameEditing::SetEditorWindow(std::unique_ptr<IEditorWindow> window) {
  window_ = std::move(window);
  editorWindow_ = dynamic_cast<TEditorWindow*>(window_.get());
}

void TGameEditing::Closing() { KeepLayout(true); }

void TGameEditing::KeepLayout(bool tellUser) {
  if (!window_) return;
  try {
    window_->Close();
  } catch (const std::exception& error) {
    // A layout that cannot be kept must not keep the editor from ending (a read-only program
    // folder); it is said once, and never in a box while a signal ends the program.
    ConsoleLog("Editor", error.what());
    if (tellUser && !layoutFailureReported_) {
      layoutFailureReported_ = true;
      ShowMessageBox(std::string(error.what()) + "\nThe window layout is not saved.", "Tessaloure",
                     TMessageBoxKind::Warning);
    }
  }
}

bool TGameEditing::Modified() const { return window_ && window_->Modified(); }

void TGameEditing::NotePhysicsMoves() {
  const bool running = physicsRunning && physicsRunning();
  bool moved = false;
  // A step may have run just before physics was paused again.
  if (gameScene_ && (running || placedRunning_))
    for (size_t i = 0; i < placed_.size() && int(i) < gameScene_->ObjectCount(); ++i) {
      const TGameObject* object = gameScene_->GetObject(int(i));
      moved = moved || (placed_[i].first == object && placed_[i].second != object->GetLocalMatrixRef());
    }
  placedRunning_ = running;
  KeepPlacement();
  if (moved) SetModified(true);
}

void TGameEditing::KeepPlacement() {
  placed_.clear();
  if (!gameScene_) return;
  for (int i = 0; i < gameScene_->ObjectCount(); ++i) {
    const TGameObject* object = gameScene_->GetObject(i);
    placed_.emplace_back(object, object->GetLocalMatrixRef());
  }
}

void TGameEditing::SetModified(bool value) {
  if (window_) window_->SetModified(value);
}

std::string TGameEditing::AutosaveFile() const {
  return AutosaveName(gameScene_ ? gameScene_->GameSceneFile() : std::string());
}

void TGameEditing::Interrupted() {
  KeepLayout(false);
  if (!gameScene_ || !window_) return;
  try {
    window_->CommitEdit();
  } catch (const std::exception& error) {
    ConsoleLog("Editor", error.what());
  }
  NotePhysicsMoves();
  if (!Modified()) return;
  const std::string file = AutosaveFile();
  try {
    if (file.empty()) throw EEngineError("TGameEditing: the scene has no file to save beside");
    gameScene_->Save(file);
    ConsoleLog("Editor", "Unsaved changes written to " + file);
  } catch (const std::exception& error) {
    ConsoleLog("Editor", std::string("Unsaved changes lost: ") + error.what());
  }
}

bool TGameEditing::InView(const TGameObject& object) const {
  TSceneObject* model = PickModel(object);
  return model && ModelInView(*model, CurrentView());
}

void TGameEditing::Load() {
  TFileServices* files = FileServices();
  files->AddScenePaths("generic");
  if (!GameLibrary()) library_ = std::make_unique<TGameLibrary>(files->FindFile("GameLibrary.xml"));
  gameScene_ = std::make_unique<TGameScene>(Scene(), "island_scenery.xml");
  TIniFile* settings = settings_ ? settings_ : (Root() ? &Root()->SettingsIni() : nullptr);
  const std::string dayTime = settings ? settings->ReadString("Editor", "DayTime", "") : "";
  const std::string sceneName = settings ? settings->ReadString("Editor", "GameScene", "") : "";
  gameScene_->LoadScene(dayTime);
  gameScene_->SetGameScene(sceneName);
  if (Engine()) gameScene_->RegisterDebugDrawing(Engine()->Devel());

  TGameCamera* camera = Camera();
  camera->SetPosition(camera->GetPosition() + kCameraStart);
  camera->UpdateWorld(true);
  camera->SetNearPlane(0.05f);

  gizmo_ = Scene()->CreateChild<TManipulator>("Manipulator");
  gizmo_->SetPosition(gizmo_->GetPosition() + kGizmoStart);
  gizmo_->UpdateWorld(true);

  if (Engine()) Engine()->SetPhysicsPaused(true);
  window_->SetGameScene(gameScene_.get());
  window_->Show();
  Input().MouseReader().SetWheelListener(this);
}

TPickView TGameEditing::CurrentView() const {
  const TEngine* engine = Engine();
  if (viewWidth > 0 && viewHeight > 0) return MakePickView(*Camera(), 0, 0, viewWidth, viewHeight);
  return MakePickView(*Camera(), 0, 0, engine ? engine->ViewportWidth() : 1, engine ? engine->ViewportHeight() : 1);
}

void TGameEditing::KeyDown(int key) {
  const bool mouseButton = key == 1 || key == 2 || key == 4;
  if (mouseButton ? ToolWantsMouse() : ToolWantsKeyboard()) return;
  if (PassDevelKey(key)) return;
  switch (key) {
    case VK_SPACE:
      window_->BringToFront();
      window_->Show();
      break;
    case 'R':
      if (gizmo_) gizmo_->Mode = TManipulator::ModeRotate;
      break;
    case 'T':
      if (gizmo_) gizmo_->Mode = TManipulator::ModeTranslate;
      break;
    case VK_TAB:
      if (gizmo_) {
        const bool toLocal = gizmo_->CoordSystem() == TManipulator::CoordWorld;
        gizmo_->SetCoordSystem(toLocal ? TManipulator::CoordLocal : TManipulator::CoordWorld);
        window_->SetCaption(toLocal ? kCaptionLocal : kCaptionWorld);
      }
      break;
    case 1:
      // The axis under the click itself (the cursor is the click's point now): the last step's
      // hover may have been elsewhere when the pointer moved and clicked at once. A press on a
      // grabbed axis of the selection starts a drag, not a pick.
      if (gizmo_) {
        const TMouseReader& mouse = Input().MouseReader();
        gizmo_->HoverTest(CurrentView(), mouse.CursorX(), mouse.CursorY());
      }
      if (gizmo_ && gizmo_->GrabbedAxis() != TManipulator::AxisNone && window_->Selection()) break;
      if (TGameObject* object = PickObject()) window_->Select(object);
      break;
    default: break;
  }
}

void TGameEditing::KeyUp(int key) {
  if (ToolWantsKeyboard()) return;
  TDevelSession::KeyUp(key);
  if (key == VK_ESCAPE) Leave();
}

void TGameEditing::Leave() {
  // A value still being typed is part of the work; one that does not convert keeps the editor
  // open with the grid saying why.
  try {
    window_->CommitEdit();
  } catch (const std::exception& error) {
    ConsoleLog("Editor", error.what());
    return;
  }
  NotePhysicsMoves();
  if (Modified() && gameScene_) {
    const int answer = askSave ? askSave("Save the changes to the game scene?") : -1;
    if (answer < 0) return;
    if (answer > 0) {
      gameScene_->Save();
      SetModified(false);
      KeepPlacement();
    }
  }
  if (mayLeave && !mayLeave()) return;
  Closing();
  if (terminate) terminate();
}

void TGameEditing::Update(double dt) {
  NotePhysicsMoves();
  TMouseReader& mouse = Input().MouseReader();
  const bool mouseFree = !ToolWantsMouse();
  flyEnabled = mouse.IsForeground() && !ToolWantsKeyboard();
  const bool left = mouseFree && mouse.LeftButton();
  bool dragged = false;
  if (gizmo_) {
    if (left && gizmo_->GrabbedAxis() != TManipulator::AxisNone) {
      if (gizmo_->DragAxis(CurrentView(), mouse.CapturePointX(), mouse.CapturePointY(), mouse.CursorX(),
                           mouse.CursorY(), mouse.Captured()))
        SetModified(true);
      mouse.SetCaptured(false);
      dragged = true;
    } else if (!left && mouseFree) {
      gizmo_->HoverTest(CurrentView(), mouse.CursorX(), mouse.CursorY());
    }
  }
  if (!dragged) {
    if (gizmo_) gizmo_->AttachTo(window_->Selection());
    if (left && (mouse.CaptureDeltaX() != 0 || mouse.CaptureDeltaY() != 0) && window_->ViewFilter())
      window_->RefreshList();
    TDevelSession::Update(dt);
  }
  const bool anyButton = mouseFree && (mouse.LeftButton() || mouse.RightButton() || mouse.MiddleButton());
  if (anyButton) {
    if (!mouse.Captured()) {
      mouse.SetCapturePoint(mouse.CursorX(), mouse.CursorY());
      mouse.SetCaptured(true);
      if (showCursor) showCursor(false);
    }
  } else if (mouse.Captured()) {
    mouse.SetCaptured(false);
    if (showCursor) showCursor(true);
  }
  KeepCameraAboveWater(Camera());
}

TGameObject* TGameEditing::PickObject() {
  TMouseReader& mouse = Input().MouseReader();
  if (!mouse.IsForeground() || !gameScene_) return nullptr;
  // The camera as the last frame drew it: what the user clicked at.
  return PickObject(CurrentView(), mouse.CursorX(), mouse.CursorY());
}

TGameObject* TGameEditing::PickObject(const TPickView& view, int cursorX, int cursorY) const {
  if (!gameScene_) return nullptr;
  TVec3 nearPoint, farPoint;
  CursorRay(view, cursorX, cursorY, nearPoint, farPoint);
  const TPropModelSupport& models = PropModelSupport();
  TGameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (int i = 0; i < gameScene_->ObjectCount(); ++i) {
    TGameObject* object = gameScene_->GetObject(i);
    TSceneObject* model = PickModel(*object);
    if (!model || !models.LocalBounds || !ModelInView(*model, view)) continue;
    // The segment in the model's own frame, against the box the model's bounds give.
    TMat4 inverse = model->GetNode()->GetWorldMatrixRef();
    Mat4Invert(inverse);
    const TPropBounds bounds = models.LocalBounds(*model);
    TVec3 hit;
    if (!SegmentHitsBox(Vec3TransformPoint(nearPoint, inverse), Vec3TransformPoint(farPoint, inverse),
                        (bounds.Min + bounds.Max) * 0.5f, (bounds.Max - bounds.Min) * 0.5f, hit))
      continue;
    const float distance =
        Vec3Distance(Vec3TransformPoint(hit, model->GetNode()->GetWorldMatrixRef()), view.cameraPosition);
    // Strictly nearer: among equal distances the first wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = object;
    }
  }
  return best;
}
