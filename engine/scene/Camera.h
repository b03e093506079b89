#pragma once
// Cameras. A camera is a scene node that looks along its local +Y axis with +Z up; it owns a
// perspective projection, the view matrix of its last Apply and a frustum for culling, and can
// aim itself at a target node. TGameCamera hands its per-frame motion to a TCameraBehaviour.
//
// The field of view is vertical and in degrees. The projection is built lazily with
// Mat4CreatePerspective: a setter marks it dirty and the next Apply rebuilds it. Only the two
// matrix loads touch OpenGL, and they are skipped while no GL context is current, so cameras
// work headless. Main thread only; with a context, Apply changes the current GL matrices.
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/SceneNode.h"

// Rows (1, 0, 0, 0), (0, 0, 1, 0), (0, -1, 0, 0), (0, 0, 0, 1): maps the OpenGL eye frame
// (looking down -Z, Y up) onto a camera node's frame.
inline constexpr TMat4 CameraAxisSwap{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}};
// Its inverse, computed once.
const TMat4& CameraAxisSwapInverse();

// A far distance that replaces every camera's far plane while it is greater than 0 (-1 at
// start-up: none).
float GetFarPlaneOverride();
void SetFarPlaneOverride(float value);

class TCamera : public TSceneNode {
public:
  // Aspect 1, near 1, far 1000, field of view 45 degrees, projection dirty.
  explicit TCamera(std::string name = {});

  // Each stores its value and marks the projection dirty. An aspect that is not a finite
  // positive number (a viewport of height or width 0) is ignored, so the projection stays
  // as it was.
  void SetAspect(float value);
  void SetFovY(float degrees);
  void SetNearPlane(float value);
  void SetFarPlane(float value);
  float GetAspect() const { return aspect_; }
  float GetFovY() const { return fovY_; }
  float GetNearPlane() const { return near_; }
  float GetFarPlane() const { return far_; }
  void InvalidateProjection() { projectionDirty_ = true; }
  bool IsProjectionDirty() const { return projectionDirty_; }

  // The override when it is greater than 0, else the far plane.
  float GetEffectiveFar() const;

  // Copies the source's local matrix and, from a camera, its field of view, near, far and
  // aspect; marks the projection dirty and updates the world matrices.
  void CopyFrom(const TSceneNode& source) override;

  // Rebuilds the projection from the field of view, aspect, near and effective far, loads it
  // into GL (when a context is current) and clears the dirty mark.
  void UpdateProjection();

  // The node's world matrix; with a target, the rotation is the local one taken as absolute
  // and only the translation comes from the world matrix.
  void GetCameraWorldMatrix(TMat4& m) const;

  // Once per frame before drawing: rebuild the projection when dirty or when the effective
  // far distance changed; turn toward the target (when set); camera matrix := CameraAxisSwap *
  // world, view := its inverse, loaded into GL; the frustum from view and projection. A
  // target straight above or below keeps the previous orientation.
  void Apply();

  // The node to look at (not owned), or nullptr. Whoever frees the target clears it first.
  TSceneNode* GetTarget() const { return target_; }
  void SetTarget(TSceneNode* target) { target_ = target; }

  // Results of the last Apply / UpdateProjection.
  void GetCameraMatrix(TMat4& m) const { m = cameraMatrix_; }
  const TMat4& GetCameraMatrix() const { return cameraMatrix_; }
  const TMat4& GetViewMatrix() const { return view_; }
  const TMat4& GetProjectionMatrix() const { return projection_; }
  // view * projection.
  void GetViewProjectionMatrix(TMat4& m) const;
  // Loads the view matrix into GL (when a context is current).
  void LoadViewMatrix() const;
  float GetTanHalfFov() const { return tanHalfFov_; }
  float GetLastEffectiveFar() const { return effectiveFar_; }
  TFrustum& GetFrustum() { return *frustum_; }
  const TFrustum& GetFrustum() const { return *frustum_; }
  // How many times the projection has been built (a lazily rebuilt value, for diagnostics).
  int GetProjectionBuildCount() const { return projectionBuilds_; }

private:
  float effectiveFar_ = 0.0f;
  std::unique_ptr<TFrustum> frustum_;
  float aspect_ = 1.0f;
  float near_ = 1.0f;
  float far_ = 1000.0f;
  float fovY_ = 45.0f;
  bool projectionDirty_ = true;
  TMat4 projection_ = Mat4Identity;
  TMat4 cameraMatrix_ = Mat4Identity;
  TMat4 view_ = Mat4Identity;
  TSceneNode* target_ = nullptr;
  float tanHalfFov_ = 0.0f;
  int projectionBuilds_ = 0;
};

// The GL side of a camera: load a matrix into the projection or the model-view stack and
// leave the matrix mode at model-view. Each does nothing while no GL context is current.
void LoadProjectionMatrixGL(const TMat4& projection);
void LoadModelViewMatrixGL(const TMat4& view);

class TGameCamera;

// Per-frame motion of a game camera (the chase camera, for one).
class TCameraBehaviour {
public:
  virtual ~TCameraBehaviour() = default;
  virtual void Update(TGameCamera& camera, double deltaTime) = 0;
  virtual void Reset(TGameCamera& camera) = 0;
};

// A camera moved by a pluggable behaviour.
//
// Behaviour ownership: whoever installs a behaviour owns it. SetBehaviour never frees the
// behaviour it replaces. A behaviour installed with cameraOwns = true (or through
// SetOwnedBehaviour) is owned by the camera, which deletes it when the camera is destroyed
// while it is still installed; if such a behaviour is replaced first, SetBehaviour hands it
// back to the caller instead of freeing it.
class TGameCamera : public TCamera {
public:
  explicit TGameCamera(std::string name = {}) : TCamera(std::move(name)) {}
  ~TGameCamera() override;

  // Stores the behaviour (nullptr: none) and updates the world matrices. Returns the replaced
  // behaviour when the camera owned it, else an empty pointer.
  std::unique_ptr<TCameraBehaviour> SetBehaviour(TCameraBehaviour* behaviour, bool cameraOwns = false);
  std::unique_ptr<TCameraBehaviour> SetOwnedBehaviour(std::unique_ptr<TCameraBehaviour> behaviour) {
    return SetBehaviour(behaviour.release(), true);
  }
  TCameraBehaviour* GetBehaviour() const { return behaviour_; }
  bool OwnsBehaviour() const { return ownsBehaviour_; }

  // The behaviour's Update, or without one UpdateWorld(true). Once per frame.
  void Update(double deltaTime);

private:
  TCameraBehaviour* behaviour_ = nullptr;
  bool ownsBehaviour_ = false;
};
