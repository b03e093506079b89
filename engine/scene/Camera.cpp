/*
 * Runs the camera each frame: it builds the projection lazily, aims at an optional target, forms
 * the camera and view matrices, loads both into GL and refreshes the frustum. Apply reads the
 * state the setters leave, namely the dirty mark and the effective far distance recorded at the
 * last rebuild. The module-level far override is shared by every camera. Cameras notice a change
 * to it at their next Apply. TGameCamera adds a behaviour pointer with an ownership flag that
 * decides who frees it.
 */
#include "engine/scene/Camera.h"

#include <SDL_video.h>
#include <epoxy/gl.h>

#include <cmath>

namespace {

// A value of -1 means no override; any value of 0 or less behaves the same in GetEffectiveFar.
float farPlaneOverride = -1.0f;

bool GLContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

// Normalises v by division (no reciprocal to overflow); false when v has no usable length,
// including a length that underflows to 0 for tiny non-zero components.
bool NormalizeIfPossible(TVec3& v) {
  const float length = Vec3Length(v);
  // The negated comparison also rejects a NaN length, and the isfinite check rejects an infinite
  // one.
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  v = TVec3{v.x / length, v.y / length, v.z / length};
  return true;
}

}  // namespace

const TMat4& CameraAxisSwapInverse() {
  // The static is initialised once on first call, and C++ makes that initialisation thread-safe.
  static const TMat4 inverse = [] {
    TMat4 m = CameraAxisSwap;
    Mat4Invert(m);
    return m;
  }();
  return inverse;
}

float GetFarPlaneOverride() { return farPlaneOverride; }
void SetFarPlaneOverride(float value) { farPlaneOverride = value; }

void LoadProjectionMatrixGL(const TMat4& projection) {
  if (!GLContextCurrent()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.Data());
  glMatrixMode(GL_MODELVIEW);
}

void LoadModelViewMatrixGL(const TMat4& view) {
  if (!GLContextCurrent()) return;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view.Data());
}

// ---- TCamera ----------------------------------------------------------------------------

TCamera::TCamera(std::string name) : TSceneNode(std::move(name)), frustum_(std::make_unique<TFrustum>()) {}

void TCamera::SetAspect(float value) {
  // A width or height of 0 would give an aspect of 0 or infinity, so the last good aspect is kept.
  if (!std::isfinite(value) || value <= 0.0f) return;
  aspect_ = value;
  InvalidateProjection();
}

void TCamera::SetFovY(float degrees) {
  fovY_ = degrees;
  InvalidateProjection();
}

void TCamera::SetNearPlane(float value) {
  near_ = value;
  InvalidateProjection();
}

void TCamera::SetFarPlane(float value) {
  far_ = value;
  InvalidateProjection();
}

float TCamera::GetEffectiveFar() const { return farPlaneOverride > 0.0f ? farPlaneOverride : far_; }

void TCamera::CopyFrom(const TSceneNode& source) {
  TSceneNode::CopyFrom(source);
  // From a plain scene node only the node part is copied, and the lens values stay as they were.
  if (auto* camera = dynamic_cast<const TCamera*>(&source)) {
    fovY_ = camera->fovY_;
    near_ = camera->near_;
    far_ = camera->far_;
    aspect_ = camera->aspect_;
  }
  InvalidateProjection();
  UpdateWorld(true);
}

void TCamera::UpdateProjection() {
  // This is recorded so Apply can compare it with the current effective far and rebuild when the
  // override changes.
  effectiveFar_ = GetEffectiveFar();
  Mat4CreatePerspective(fovY_, aspect_, near_, effectiveFar_, projection_);
  ++projectionBuilds_;
  LoadProjectionMatrixGL(projection_);
  projectionDirty_ = false;
  // With the default 45 degrees this is tan(22.5 degrees), about 0.414.
  tanHalfFov_ = std::tan(fovY_ * DegToRadFactor * 0.5f);
}

void TCamera::GetCameraWorldMatrix(TMat4& m) const {
  ComputeWorldMatrix(m);
  if (target_ == nullptr) return;
  const TVec3 position = m.Translation();
  // With a target, the orientation lives in the local matrix, set by SetOrientation, and any
  // parent rotation is ignored.
  m = GetLocalMatrixRef();
  m.SetTranslation(position);
}

void TCamera::Apply() {
  // A removed override also rebuilds, so the far plane returns to the camera's own.
  if (projectionDirty_ || GetEffectiveFar() != effectiveFar_) UpdateProjection();

  TMat4 world;
  GetCameraWorldMatrix(world);
  if (target_ != nullptr) {
    TMat4 targetWorld;
    target_->ComputeWorldMatrix(targetWorld);
    TVec3 direction = Vec3Sub(targetWorld.Translation(), world.Translation());
    if (NormalizeIfPossible(direction)) {
      // For a target straight ahead along +Y, Z x Y = (-1, 0, 0). The up vector then becomes Y x
      // (-1, 0, 0) = (0, 0, 1), so +Z stays up.
      TVec3 right = Vec3Cross(Vec3ZAxis, direction);
      // Straight above or below (or so nearly that the length underflows) there is no right
      // vector to build an orientation from; the previous orientation stays rather than
      // turning the matrix into NaNs.
      if (NormalizeIfPossible(right)) {
        const TVec3 up = Vec3Cross(direction, right);
        SetOrientation(direction, up);
        // The world matrix is read again so the new orientation reaches the camera matrix.
        GetCameraWorldMatrix(world);
      }
    }
  }
  Mat4Multiply(CameraAxisSwap, world, cameraMatrix_);
  view_ = cameraMatrix_;
  Mat4Invert(view_);
  LoadModelViewMatrixGL(view_);
  // Culling is only current after Apply, because the planes come from this frame's view.
  frustum_->ExtractPlanes(view_, projection_);
}

void TCamera::GetViewProjectionMatrix(TMat4& m) const { Mat4Multiply(view_, projection_, m); }

void TCamera::LoadViewMatrix() const { LoadModelViewMatrixGL(view_); }

// ---- TGameCamera ------------------------------------------------------------------------

TGameCamera::~TGameCamera() {
  // A borrowed behaviour is left to its installer.
  if (ownsBehaviour_) delete behaviour_;
}

std::unique_ptr<TCameraBehaviour> TGameCamera::SetBehaviour(TCameraBehaviour* behaviour, bool cameraOwns) {
  std::unique_ptr<TCameraBehaviour> handedBack;
  // Re-installing the same pointer hands nothing back; otherwise the caller would hold a
  // unique_ptr to a behaviour the camera still uses.
  if (ownsBehaviour_ && behaviour_ != behaviour) handedBack.reset(behaviour_);
  behaviour_ = behaviour;
  // Installing nullptr always clears ownership, so the destructor has nothing to delete.
  ownsBehaviour_ = behaviour != nullptr && cameraOwns;
  UpdateWorld(true);
  return handedBack;
}

void TGameCamera::Update(double deltaTime) {
  if (behaviour_ != nullptr)
    behaviour_->Update(*this, deltaTime);
  else
    UpdateWorld(true);
}
