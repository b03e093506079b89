/*
 * Moves a game camera after the followed craft's power boat each step. Follow blends a free camera
 * into a tight chase, Heading and Swing place the chase point behind and around the craft, and
 * Bank tilts and shifts the view. These eased fields persist between calls; Reset only places the
 * camera and leaves them as they are.
 */
#include "game/craft/BoatFollowBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PowerBoat.h"
#include "engine/scene/CameraLifter.h"
#include "game/craft/WaterCraft.h"

void TBoatFollowBehaviour::Reset(TGameCamera& Camera) {
  if (!target_) return;
  Camera.TSceneNode::CopyFrom(*target_);
  const TVec3 x = Camera.GetLocalAxisX(), z = Camera.GetLocalAxisZ();
  Camera.TranslateBy(x * -13.0f + z * 1.5f);
  Camera.UpdateWorld(true);
}

void TBoatFollowBehaviour::Update(TGameCamera& Camera, double DeltaTime) {
  const TPowerBoat* boat = target_ ? target_->GetPowerBoat() : nullptr;
  if (!boat) return;
  const float dt = float(DeltaTime);
  const TVec3 v = boat->Velocity;
  const float speed = boat->Speed;

  // The chase target rises from 0 at speed 3 to 1 at speed 13 (speed 8 gives 0.5), and is 0 while
  // horizontal velocity is at most 3.
  float t = Vec2Length(v.x, v.y) > 3.0f ? std::min((speed - 3.0f) / 10.0f, 1.0f) : 0.0f;
  const float spin = std::min(Vec3Length(boat->AngularVelocity) / 5.0f, 1.0f);
  const float calm = 1.0f - spin * spin;
  // Calm at or above 0.9 (angular speed up to about 1.58) adds to the target, so a steady craft
  // gets a tight chase even when slow.
  if (calm >= 0.9f) t = std::min(t + (calm - 0.9f) / 0.1f, 1.0f);
  // Follow closes the gap to t by the fraction dt each step.
  Follow += (t - Follow) * dt;

  const TVec3 h = speed > 2.0f ? v : target_->GetLocalAxisX();
  // Heading eases at a rate scaled by calm, so a tumbling craft (calm 0) keeps its last direction.
  Heading += (h - Heading) * (dt * 3.0f * calm);

  const TVec3 craft = target_->GetPosition();
  if (!Vec3IsNull(Heading)) {
    const TVec3 heading = Vec3Normalized(Heading);
    TVec3 back = heading * -6.0f;
    back.z = 0.0f;
    Swing += (boat->GetRudderAngle() * calm - Swing) * dt;
    Vec3RotateAround(back, {0, 0, 1}, Swing * Follow);
    TVec3 position = Camera.GetPosition();
    position += (craft + back - position) * (dt * 5.0f * Follow);
    Camera.SetPosition(position);

    const TVec3 q = position - craft;
    TVec3 d = q + (back - q) * Follow;
    d.z *= 1.0f - Follow;
    if (!Vec3IsNull(d)) {
      d = -Vec3Normalized(d);
      const float distance = Vec3Length(q);
      if (distance > 0.0f && distance < 5.0f) Camera.SetPosition(craft + q * (5.0f / distance));
      // A vertical look has no horizontal part, so its cross with up would be null; the old axes
      // are kept then.
      if (!(std::fabs(d.x) == 0.0f && std::fabs(d.y) == 0.0f && std::fabs(d.z) == 1.0f)) {
        const TVec3 x = Vec3Normalized(Vec3Cross(d, {0, 0, 1}));
        const TVec3 z = Vec3Normalized(Vec3Cross(x, d));
        TMat4& m = Camera.GetLocalMatrixRef();
        m.SetRow(0, x);
        m.SetRow(1, d);
        m.SetRow(2, z);
      }
    }

    Bank += (Vec3Dot(target_->GetLocalAxisY(), heading) * -1.5f * 0.5f - Bank) * (dt * 2.0f);
    Camera.RotateLocalY(Bank * Follow);
    Camera.TranslateBy(Camera.GetLocalAxisX() * (dt * Bank * Follow * 40.0f));
    Camera.RotateLocalZ(-Bank * Follow);
  }

  // Each adjustment is followed by a world refresh so the next one sees the current placement.
  Camera.UpdateWorld(true);
  KeepCameraAboveWater(&Camera);
  Camera.UpdateWorld(true);
  ApplyCameraLifters(&Camera);
  Camera.UpdateWorld(true);
}
