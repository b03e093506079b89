/*
 * Picks, drags and draws a gizmo for one attached scene node. MakePickView turns a camera and a
 * viewport into a TPickView, and the free helpers use it to map a cursor pixel to normalised
 * device coordinates, to project and unproject points, and to cast a cursor ray against a plane.
 * HoverTest sets grabbed_ and screenDirection_, and DragAxis reads both to move or turn the
 * attached node, so it does nothing until a hover has chosen an axis. Draw shows the gizmo with
 * the chosen axis highlighted. The gizmo's size in the world follows the camera distance.
 */
#include "devel/Manipulator.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/DevelDraw.h"
#include "engine/scene/Camera.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObject.h"

namespace {

// Set by each constructor and cleared only by the destructor of the manipulator it points to, so
// it holds the most recently made one that is still alive.
TManipulator* gManipulator = nullptr;

// Turns the field of view into radians at MakePickView: fov * kPi / 360 is half the angle, so the
// field of view is read in degrees.
constexpr float kPi = 3.14159265358979f;
// The translate hover: the box round the projected axis grows by this much on each side, and
// the cursor must lie this close to the axis's line (normalised device units).
constexpr float kAxisBoxMargin = 0.005f;
// Normalised device coordinates span 2 across the view, so 0.01 is half a percent of its width or
// height.
constexpr float kAxisLineDistance = 0.01f;
// The rotate hover: the ring is hit within this share of its radius.
constexpr float kRingTolerance = 0.1f;

// Returns a zero vector for a zero length, so callers never divide by zero.
TVec2 Normalized2(const TVec2& v) {
  const float length = Vec2Length(v);
  return length > 0.0f ? v * (1.0f / length) : TVec2{};
}

// Indexed by axis - 1 in Draw.
const TVec3 kAxisColours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

}  // namespace

TManipulator* Manipulator() { return gManipulator; }

// Width and height are kept at 1 or more, so CursorToNdc never divides by zero. The frustum
// pointer is the camera's own and stays valid only as long as the camera does.
TPickView MakePickView(const TCamera& camera, int x, int y, int width, int height) {
  TPickView view;
  camera.GetViewProjectionMatrix(view.viewProjection);
  view.inverseViewProjection = view.viewProjection;
  Mat4Invert(view.inverseViewProjection);
  view.cameraPosition = camera.GetWorldPosition();
  view.tanHalfFovY = std::tan(camera.GetFovY() * kPi / 360.0f);
  view.x = x;
  view.y = y;
  view.width = std::max(width, 1);
  view.height = std::max(height, 1);
  view.frustum = &camera.GetFrustum();
  return view;
}

// For x 0 and width 800, cursor x 600 gives (0.75 - 0.5) * 2 = 0.5. y is flipped, so the top row
// gives +1.
TVec2 CursorToNdc(const TPickView& view, int cursorX, int cursorY) {
  return {(float(cursorX - view.x) / float(view.width) - 0.5f) * 2.0f,
          (1.0f - float(cursorY - view.y) / float(view.height) - 0.5f) * 2.0f};
}

// With w zero the point is returned without the perspective divide.
TVec3 UnprojectNdc(const TPickView& view, float x, float y, float z) {
  TVec4 r;
  Vec4Transform(TVec4{x, y, z, 1.0f}, view.inverseViewProjection, r);
  if (r.w != 0.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}

TVec2 ProjectToNdc(const TPickView& view, const TVec3& point) {
  TVec4 r;
  Vec4Transform(TVec4{point.x, point.y, point.z, 1.0f}, view.viewProjection, r);
  if (r.w != 0.0f) return {r.x / r.w, r.y / r.w};
  return {r.x, r.y};
}

// NDC depth -1 and +1 are the near and far planes, so the ray runs between two world points.
void CursorRay(const TPickView& view, int cursorX, int cursorY, TVec3& nearPoint, TVec3& farPoint) {
  const TVec2 ndc = CursorToNdc(view, cursorX, cursorY);
  nearPoint = UnprojectNdc(view, ndc.x, ndc.y, -1.0f);
  farPoint = UnprojectNdc(view, ndc.x, ndc.y, 1.0f);
}

// t is not clamped, so the hit may lie beyond b or before a. A line parallel to the plane, or any
// non-finite result, fails and leaves hit unchanged.
bool LinePlaneHit(const TVec3& a, const TVec3& b, const TVec3& point, const TVec3& normal, TVec3& hit) {
  const TVec3 direction = b - a;
  const float denominator = Vec3Dot(direction, normal);
  if (denominator == 0.0f || !std::isfinite(denominator)) return false;
  const float t = Vec3Dot(point - a, normal) / denominator;
  if (!std::isfinite(t)) return false;
  hit = a + direction * t;
  return true;
}

TManipulator::TManipulator(std::string name) : TSceneNode(std::move(name)) {
  gManipulator = this;
  SetCoordSystem(CoordWorld);
}

TManipulator::~TManipulator() {
  if (gManipulator == this) gManipulator = nullptr;
}

// Grows with the distance so the gizmo keeps its screen size: distance 10, tan 0.5 and SizeFactor
// 0.2 give 1 world unit.
float TManipulator::GizmoSize(const TVec3& cameraPosition, float tanHalfFovY) const {
  return Vec3Distance(GetWorldPosition(), cameraPosition) * tanHalfFovY * SizeFactor;
}

// In local mode the whole local matrix is copied, orientation included. Otherwise only the
// position is copied, so the axes stay world-aligned. A null node detaches and leaves the gizmo
// where it is.
void TManipulator::AttachTo(TSceneNode* node) {
  attached_ = node;
  if (node) {
    if (coordSystem_ == CoordLocal)
      GetLocalMatrixRef() = node->GetLocalMatrixRef();
    else
      SetPosition(node->GetPosition());
  }
  UpdateWorld(true);
}

// Switching to world mode drops any rotation, keeping the attached node's position, or the gizmo's
// own when nothing is attached.
void TManipulator::SetCoordSystem(int value) {
  coordSystem_ = value;
  if (coordSystem_ == CoordLocal) {
    if (attached_) GetLocalMatrixRef() = attached_->GetLocalMatrixRef();
  } else {
    const TVec3 position = attached_ ? attached_->GetPosition() : GetPosition();
    GetLocalMatrixRef() = Mat4Identity;
    SetPosition(position);
  }
  UpdateWorld(true);
}

// The loop never breaks, so when several axes qualify, the last one tested wins (Z over Y over X).
void TManipulator::HoverTest(const TPickView& view, int cursorX, int cursorY) {
  grabbed_ = AxisNone;
  if (!attached_) return;
  const float size = GizmoSize(view);
  const TVec3 centre = GetWorldPosition();
  const TVec2 cursor = CursorToNdc(view, cursorX, cursorY);
  for (int axis = AxisX; axis <= AxisZ; ++axis) {
    const TVec3 direction = Axis(axis);
    if (Mode == ModeTranslate) {
      const TVec2 a = ProjectToNdc(view, centre), b = ProjectToNdc(view, centre + direction * size);
      if (cursor.x < std::min(a.x, b.x) - kAxisBoxMargin || cursor.x > std::max(a.x, b.x) + kAxisBoxMargin ||
          cursor.y < std::min(a.y, b.y) - kAxisBoxMargin || cursor.y > std::max(a.y, b.y) + kAxisBoxMargin)
        continue;
      const TVec2 along = b - a;
      const float length = Vec2Length(along);
      // An axis seen end-on is a point: the box test alone decides.
      const float distance = length > 0.0f
                                 ? std::fabs(along.x * (cursor.y - a.y) - along.y * (cursor.x - a.x)) / length
                                 : Vec2Distance(cursor, a);
      // The distance is the 2D cross product over the axis length. With a = (0,0), b = (0.2,0) and
      // cursor (0.1,0.005): |0.2 * 0.005| / 0.2 = 0.005, which is under 0.01, so the axis is
      // grabbed.
      if (distance >= kAxisLineDistance) continue;
      grabbed_ = axis;
      screenDirection_ = Normalized2(along);
    } else {
      TVec3 nearPoint, farPoint, hit;
      CursorRay(view, cursorX, cursorY, nearPoint, farPoint);
      if (!LinePlaneHit(nearPoint, farPoint, centre, direction, hit)) continue;
      const float radius = Vec3Distance(hit, centre);
      // With size 1 the ring is hit at radii 0.9 to 1.1.
      if (std::fabs(radius - size) > size * kRingTolerance) continue;
      grabbed_ = axis;
      // The ring's tangent at the hit point, as the screen shows it.
      const TVec3 tangent = Vec3Cross(direction, hit - centre);
      // The tangent's length is about the radius, so this step moves about a tenth of size along
      // it. The max keeps the division finite.
      const float step = size * 0.1f / std::max(Vec3Length(tangent), 1e-20f);
      screenDirection_ = Normalized2(ProjectToNdc(view, hit + tangent * step) - ProjectToNdc(view, hit));
    }
  }
}

// The screen direction supplies only the sign. The amount is the world distance between where the
// capture ray and the current ray meet the drag plane, capped at kMaxDragStep.
bool TManipulator::DragAxis(const TPickView& view, int captureX, int captureY, int cursorX, int cursorY,
                            bool captured) {
  if (!attached_ || grabbed_ == AxisNone || !captured) return false;
  // The movement with y upwards, as the screen direction is measured; moving toward the end of
  // the axis drawn on the screen moves along the axis.
  TVec2 movement{float(cursorX - captureX) / float(view.width), -float(cursorY - captureY) / float(view.height)};
  if (movement.x != 0.0f && movement.y != 0.0f) movement = Normalized2(movement);
  const float dot = movement.x * screenDirection_.x + movement.y * screenDirection_.y;
  const float sign = dot > 0.0f ? 1.0f : dot < 0.0f ? -1.0f : 0.0f;
  if (sign == 0.0f) return false;

  const TVec3 centre = GetWorldPosition();
  const TVec3 axis = Axis(grabbed_);
  TVec3 normal;
  // When translating, the plane contains the grabbed axis: Z's normal for X and Y, and X's normal
  // for Z.
  if (Mode == ModeRotate)
    normal = axis;
  else
    normal = grabbed_ == AxisZ ? Axis(AxisX) : Axis(AxisZ);
  TVec3 a0, a1, b0, b1, from, to;
  CursorRay(view, captureX, captureY, a0, a1);
  CursorRay(view, cursorX, cursorY, b0, b1);
  if (!LinePlaneHit(a0, a1, centre, normal, from) || !LinePlaneHit(b0, b1, centre, normal, to)) return false;
  const float amount = std::min(Vec3Distance(from, to), kMaxDragStep);
  if (!(amount > 0.0f)) return false;

  if (Mode == ModeTranslate) {
    SetPosition(GetPosition() + axis * (amount * sign));
    // The node takes the gizmo's position, so the two stay together.
    attached_->SetPosition(GetPosition());
  } else {
    const float size = GizmoSize(view);
    if (!(size > 0.0f)) return false;
    // Arc length over radius: amount 0.5 on a ring of size 1 turns 0.5 radians.
    const float angle = amount / size * sign;
    if (coordSystem_ == CoordLocal) {
      TVec3 unit{};
      (&unit.x)[grabbed_ - 1] = 1.0f;
      // Premultiplying turns about the gizmo's own local axis, and the node gets the same matrix.
      Mat4Multiply(Mat4CreateRotation(unit, angle), GetLocalMatrixRef(), GetLocalMatrixRef());
      attached_->GetLocalMatrixRef() = GetLocalMatrixRef();
    } else {
      TMat4& m = attached_->GetLocalMatrixRef();
      const TVec3 position = m.Translation();
      // The translation is taken out and put back, so the node turns in place about its own
      // position rather than about the world origin.
      m.SetTranslation({});
      Mat4Multiply(m, Mat4CreateRotation(axis, angle), m);
      m.SetTranslation(position);
    }
  }
  // Both world matrices are refreshed, so the moved node and the gizmo agree in the next draw.
  UpdateWorld(true);
  attached_->UpdateWorld(true);
  return true;
}

void TManipulator::Draw(const TPickView& view) {
  if (!attached_) return;
  const float size = GizmoSize(view);
  // Every state changed below falls under these groups and is restored by glPopAttrib.
  glPushAttrib(GL_LINE_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The object's model box: faint where something hides it, solid over everything.
  const auto* object = dynamic_cast<const TGameObject*>(attached_);
  const TProp* prop = object ? object->GetProp() : nullptr;
  TSceneObject* model = prop ? prop->GetModel() : nullptr;
  if (model && model->GetNode() && PropModelSupport().LocalBounds) {
    const TPropBounds bounds = PropModelSupport().LocalBounds(*model);
    const TVec3 extent = bounds.Max - bounds.Min;
    const TVec3 centre = (bounds.Min + bounds.Max) * 0.5f;
    DbgPushMatrix(model->GetNode()->GetWorldMatrixRef());
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 0.5f);
    DbgDrawBoxAt(centre, extent.x, extent.y, extent.z);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    DbgDrawBoxAt(centre, extent.x, extent.y, extent.z);
    DbgPopMatrix();
  }

  DbgPushMatrix(GetWorldMatrixRef());
  // First the whole gizmo dim and thin through everything, then bright where it is in front.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      glDisable(GL_DEPTH_TEST);
    else
      glEnable(GL_DEPTH_TEST);
    for (int axis = AxisX; axis <= AxisZ; ++axis) {
      const bool grabbed = axis == grabbed_;
      TVec3 colour = kAxisColours[axis - 1];
      float width = pass == 0 ? 1.0f : 2.0f;
      if (grabbed) {
        // The grabbed axis is drawn yellow and wider in both passes.
        colour = pass == 0 ? TVec3{0.8f, 0.8f, 0} : TVec3{1, 1, 0};
        width = pass == 0 ? 2.0f : 4.0f;
      } else if (pass == 0) {
        colour = colour * 0.5f;
      }
      glLineWidth(width);
      glColor4f(colour.x, colour.y, colour.z, 1.0f);
      TVec3 unit{};
      (&unit.x)[axis - 1] = 1.0f;
      if (Mode == ModeTranslate) {
        glBegin(GL_LINES);
        glVertex3f(0, 0, 0);
        glVertex3f(unit.x * size, unit.y * size, unit.z * size);
        glEnd();
      } else {
        // A 48-segment ring about the axis, centred on the gizmo, with radius size.
        DbgDrawCircle(48, unit, {0, 0, 0}, size);
      }
    }
  }
  DbgPopMatrix();
  glPopAttrib();
}
