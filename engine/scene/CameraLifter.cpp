/*
 * Keeps a registry of every live TCameraLifter in creation order and applies them in turn to a
 * top-level camera, writing the camera's local z. Each lifter remembers the height at which the
 * camera entered its reach and resets it to NaN once the camera leaves. A separate module-level
 * water pointer drives KeepCameraAboveWater, which raises a camera to the water's top plus its
 * near distance.
 */
#include "engine/scene/CameraLifter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "engine/scene/Camera.h"
#include "platform/Exception.h"

namespace {

std::vector<TCameraLifter*>& LifterList() {
  static std::vector<TCameraLifter*> lifters;
  return lifters;
}

IWaterLevel* cameraWater = nullptr;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

const std::vector<TCameraLifter*>& CameraLifters() { return LifterList(); }

// The entry height starts as NaN, which means the camera is not yet in reach.
TCameraLifter::TCameraLifter(const TVec3& size) : TBoxEnvelope(size), entryHeight_(NaN) {
  LifterList().push_back(this);
}

TCameraLifter::~TCameraLifter() {
  auto& lifters = LifterList();
  lifters.erase(std::remove(lifters.begin(), lifters.end(), this), lifters.end());
}

void TCameraLifter::Calc(TCamera* camera) {
  if (camera == nullptr) return;
  // Only the local matrix is edited below, which equals the world matrix only for a top-level
  // camera.
  if (camera->GetParent() != nullptr && !camera->GetParent()->IsScene())
    throw EAssertionFailed(std::string("TCameraLifter.Calc: Camera must be top node, for now.  (") + __FILE__ +
                           ", line " + std::to_string(__LINE__) + ")");

  const TVec3 cameraPos = camera->GetWorldPosition();
  TVec3 reference;
  if (Vec3IsNull(GetSize())) {
    reference = GetWorldPosition();
  } else {
    reference = cameraPos;
    ClampPoint(reference);
  }
  const float top = reference.z + maxHeight_;
  const float bottom = reference.z + minHeight_;
  const float z = cameraPos.z;
  // A start distance of 0 can never be beaten, so that lifter only resets its entry height; the
  // same check keeps the later division away from 0.
  const float d = Vec2Distance(cameraPos, reference);

  if (!(bottom < z && z < top && d < startDistance_)) {
    entryHeight_ = NaN;
    return;
  }
  // Only the first frame inside the band records the entry height; later frames ease from it.
  if (std::isnan(entryHeight_)) entryHeight_ = z;
  const float t = d / startDistance_;
  // The cosine ease gives s = 1 over the box (t = 0) and s = 0 at the start distance (t = 1).
  const float s = (std::sin((t + 0.5f) * std::numbers::pi_v<float>) + 1.0f) * 0.5f;
  float height;
  // Above the band's midpoint the camera is pushed up, and max keeps it from being pulled down.
  // For example, with entry 10, top 20 and t = 0.25, the linear target is 17.5 and the cosine
  // target is about 18.54.
  if (z - (bottom + (top - bottom) * 0.5f) > 0.0f) {
    const float target = smooth_ == SmoothLinear ? top + (entryHeight_ - top) * t : entryHeight_ + (top - entryHeight_) * s;
    height = std::max(z, target);
  } else {
    const float target =
        smooth_ == SmoothLinear ? bottom + (entryHeight_ - bottom) * t : entryHeight_ + (bottom - entryHeight_) * s;
    height = std::min(z, target);
  }
  // A top-level camera: its local matrix is its world matrix.
  camera->GetLocalMatrixRef()[3][2] = height;
  camera->UpdateWorld(true);
}

void ApplyCameraLifters(TCamera* camera) {
  // By index: a lifter list does not change during a pass, but a walk by index stays valid
  // even if one did.
  const auto& lifters = LifterList();
  // Lifters run in creation order, and each sees the height the previous one wrote.
  for (std::size_t i = 0; i < lifters.size(); ++i) lifters[i]->Calc(camera);
}

void SetCameraWaterLevel(IWaterLevel* water) { cameraWater = water; }
IWaterLevel* GetCameraWaterLevel() { return cameraWater; }

void KeepCameraAboveWater(TCamera* camera) {
  if (camera == nullptr || cameraWater == nullptr) return;
  // For example, a level of 5 with a near plane of 1 gives a floor of 6.
  const float least = cameraWater->MaxLevel() + camera->GetNearPlane();
  const TVec3 position = camera->GetWorldPosition();
  if (position.z >= least) return;
  TSceneNode* parent = camera->GetParent();
  TMat4& local = camera->GetLocalMatrixRef();
  if (parent == nullptr || parent->IsScene()) {
    local[3][2] = least;
    return;
  }
  TMat4 parentInverse = parent->GetWorldMatrixRef();
  Mat4Invert(parentInverse);
  // The target world point is taken into the parent's frame, because the local translation is
  // relative to the parent.
  local.SetTranslation(Vec3TransformPoint(Vec3Make(position.x, position.y, least), parentInverse));
}
