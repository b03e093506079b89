#include "devel/DevelSession.h"

#include <cmath>
#include <string>

#include "devel/ToolInput.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/KeyCodes.h"

namespace {
// The session's nodes carry a name no data file can give.
const std::string kSessionName(1, static_cast<char>(128));
}  // namespace

TDevelSession::TDevelSession() : TDevelSession(Root()->InputManager()) {}

TDevelSession::TDevelSession(TInputManager& input) : input_(input) {
  input_.AddKeyListener(this);
  ownedScene_ = std::make_unique<TScene>(kSessionName);
  scene_ = ownedScene_.get();
  camera_ = scene_->CreateChild<TGameCamera>(kSessionName + "camera");
  camera_->SetFovY(60.0f);
  camera_->SetFarPlane(2000.0f);
  camera_->UpdateWorld(true);
  terminate = [] {
    if (Root()) Root()->Terminate();
  };
}

TDevelSession::~TDevelSession() {
  input_.RemoveKeyListener(this);
  if (ownedScene_ && Engine() && Engine()->Camera() == camera_) Engine()->SetCamera(nullptr);
}

int TDevelSession::Modifiers() const {
  int modifiers = 0;
  if (input_.IsKeyDown(VK_SHIFT)) modifiers |= kDevelShift;
  if (input_.IsKeyDown(VK_MENU)) modifiers |= kDevelAlt;
  if (input_.IsKeyDown(VK_CONTROL)) modifiers |= kDevelCtrl;
  return modifiers;
}

void TDevelSession::KeyDown(int key) { PassDevelKey(key); }

bool TDevelSession::PassDevelKey(int key) { return Engine() && Engine()->HandleDevelKey(key, Modifiers()); }

void TDevelSession::KeyUp(int) {}

void TDevelSession::Leave() {
  if (mayLeave && !mayLeave()) return;
  if (terminate) terminate();
}

void TDevelSession::Activate() {
  TMouseReader& mouse = input_.MouseReader();
  if (Root() && Root()->MainForm())
    mouse.SetCapturePoint(Root()->MainForm()->ClientWidth() / 2, Root()->MainForm()->ClientHeight() / 2);
  mouse.SetCaptured(true);
  if (Engine()) {
    if (ownedScene_) Engine()->SetScene(std::move(ownedScene_));
    Engine()->SetCamera(camera_);
  }
}

void TDevelSession::Update(double dt) { FlyCamera(dt); }

void TDevelSession::FlyCamera(double dt) {
  TGameCamera* camera = flying_ ? flying_ : camera_;
  // A load step carries NaN: it would poison the matrix for good.
  if (!flyEnabled || camera == nullptr || !std::isfinite(dt)) return;
  auto down = [this](int key) { return input_.IsKeyDown(key); };
  float s = static_cast<float>(kFlySpeed * dt);
  if (down(VK_SHIFT)) s *= static_cast<float>(kFastFactor);

  TMat4& m = camera->GetLocalMatrixRef();
  TVec3 p = m.Translation();
  const TVec3 x = m.Row(0), y = m.Row(1), z = m.Row(2);
  // Each key on its own: opposite keys cancel.
  if (down('W')) p = Vec3Add(p, Vec3Scale(y, s));
  if (down('S')) p = Vec3Sub(p, Vec3Scale(y, s));
  if (down('A')) p = Vec3Sub(p, Vec3Scale(x, s));
  if (down('D')) p = Vec3Add(p, Vec3Scale(x, s));
  if (down('E') || down(VK_PRIOR)) p = Vec3Add(p, Vec3Scale(z, s));
  if (down('C') || down(VK_NEXT)) p = Vec3Sub(p, Vec3Scale(z, s));
  camera->SetPosition(p);

  // Roll about the viewing axis; Z and Y both, for keyboards that swap them.
  if (down('Q')) camera->RotateLocalY(static_cast<float>(dt));
  if (down('Z') || down('Y')) camera->RotateLocalY(static_cast<float>(-dt));

  const TMouseReader& mouse = input_.MouseReader();
  const int dx = mouse.CaptureDeltaX(), dy = mouse.CaptureDeltaY();
  // Yaw about the world's Z through the camera's position, pitch about the camera's own X.
  if (dx != 0) camera->RotateAroundAxis({0, 0, 1}, static_cast<float>(dx * kMouseTurn));
  if (dy != 0) camera->RotateLocalX(static_cast<float>(dy * kMouseTurn));
  camera->UpdateWorld(true);
}

void TFreeFlySession::Activate() {
  TDevelSession::Activate();
  Input().MouseReader().SetCaptured(false);
}

void TFreeFlySession::Update(double dt) {
  TMouseReader& mouse = Input().MouseReader();
  // A press on a tool window belongs to the window: grabbing the mouse for the camera would
  // move the cursor away from the slider being dragged.
  const bool held = !ToolWantsMouse() && (mouse.LeftButton() || mouse.RightButton() || mouse.MiddleButton());
  if (held != mouse.Captured()) mouse.SetCaptured(held);
  TDevelSession::Update(dt);
}
