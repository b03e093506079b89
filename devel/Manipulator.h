#pragma once
// The editor's gizmo: three axes drawn over the selected game object that the mouse grabs to
// move the object along one axis (translate mode) or turn it about one (rotate mode), along the
// object's own axes (local) or the world's (world). It keeps its size on the screen.
//
// The geometry (projection of the axes, the hover test, the drag) is plain maths on a TPickView,
// which is what a camera and the viewport tell; only Draw needs GL. One gizmo at a time, reached
// through Manipulator(); it is a node of the editor's scene, which owns it.
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/SceneNode.h"

class TCamera;
class TFrustum;

// What picking and the gizmo need of the camera and the viewport. Cursor points are in client
// coordinates (y downwards); the viewport's x and y are its top-left corner in them.
struct TPickView {
  TMat4 viewProjection = Mat4Identity;
  TMat4 inverseViewProjection = Mat4Identity;
  TVec3 cameraPosition;
  float tanHalfFovY = 0.0f;
  int x = 0, y = 0, width = 1, height = 1;
  const TFrustum* frustum = nullptr;
};
// From a camera after its Apply (view, projection, frustum) and a viewport.
TPickView MakePickView(const TCamera& camera, int x, int y, int width, int height);
// The cursor in normalised device coordinates (x right, y up, -1..1 over the viewport).
TVec2 CursorToNdc(const TPickView& view, int cursorX, int cursorY);
// A point of normalised device coordinates back into the world (divided by w when w is not 0).
TVec3 UnprojectNdc(const TPickView& view, float x, float y, float z);
// A world point to normalised device coordinates (x, y).
TVec2 ProjectToNdc(const TPickView& view, const TVec3& point);
// The cursor's ray: the points under it on the near and the far plane.
void CursorRay(const TPickView& view, int cursorX, int cursorY, TVec3& nearPoint, TVec3& farPoint);
// Where the line through a and b meets the plane through point with that normal; false when it
// runs parallel to the plane.
bool LinePlaneHit(const TVec3& a, const TVec3& b, const TVec3& point, const TVec3& normal, TVec3& hit);

class TManipulator : public TSceneNode {
public:
  enum : int { AxisNone = 0, AxisX = 1, AxisY = 2, AxisZ = 3 };
  enum : int { ModeTranslate = 0, ModeRotate = 1 };
  enum : int { CoordLocal = 0, CoordWorld = 1 };
  // The largest move of one drag step, in metres (or the angle it gives).
  static constexpr float kMaxDragStep = 10.0f;

  // Size factor 0.3, world coordinates; becomes Manipulator().
  explicit TManipulator(std::string name = "Manipulator");
  ~TManipulator() override;

  // The length of the axes: the distance to the camera x tan(half the vertical field of view)
  // x the size factor, so the gizmo keeps its size on the screen.
  float GizmoSize(const TVec3& cameraPosition, float tanHalfFovY) const;
  float GizmoSize(const TPickView& view) const { return GizmoSize(view.cameraPosition, view.tanHalfFovY); }

  // The node to edit (null: none). Local mode takes the node's whole local matrix, world mode
  // only its position.
  void AttachTo(TSceneNode* node);
  TSceneNode* Attached() const { return attached_; }
  void SetCoordSystem(int value);
  int CoordSystem() const { return coordSystem_; }
  int Mode = ModeTranslate;
  float SizeFactor = 0.3f;

  // Sets the grabbed axis from the cursor (X, Y, Z in turn, a later hit replaces an earlier one)
  // and remembers the grabbed axis's direction on the screen. Nothing grabbed without a node.
  void HoverTest(const TPickView& view, int cursorX, int cursorY);
  int GrabbedAxis() const { return grabbed_; }
  void SetGrabbedAxis(int axis) { grabbed_ = axis; }
  TVec2 ScreenDirection() const { return screenDirection_; }

  // Moves (or turns) the node by the mouse's movement from the capture point to the cursor
  // along the grabbed axis: as far as the cursor's ray moved on a plane through the gizmo, at
  // most kMaxDragStep, toward the end of the axis the mouse moved to. Nothing without capture,
  // a node or a grabbed axis. True when the node changed.
  bool DragAxis(const TPickView& view, int captureX, int captureY, int cursorX, int cursorY, bool captured);

  // The model box of the attached object and the axes (GL; the camera gives the size).
  void Draw(const TPickView& view);

private:
  // The gizmo's axis 1..3 in the world.
  TVec3 Axis(int axis) const { return GetLocalMatrixRef().Row(axis - 1); }

  TSceneNode* attached_ = nullptr;
  int grabbed_ = AxisNone;
  int coordSystem_ = CoordWorld;
  TVec2 screenDirection_;
};

// The gizmo of the process, or null.
TManipulator* Manipulator();
