#pragma once
// A floating body stand-in and a craft on flat water for the wake tests: the test sets the
// velocity and immersion, the craft moves its node by the velocity each frame and runs the
// time manager's frame list, as the engine does.
#include <memory>

#include "engine/scene/SceneNode.h"
#include "engine/scene/TimeManager.h"
#include "engine/water/BoatWake.h"
#include "engine/water/WaterBase.h"

class TStubBody : public IWakeBody {
public:
  TVec3 Velocity;
  float Submerged = 0.3f;
  TVec3 BoxCentre{0.0f, 0.0f, -0.1f};
  TVec3 BoxSize{2.4f, 1.0f, 0.3f};
  TVec3 HullSize{3.0f, 1.2f, 1.0f};
  bool HasBuoy = true;

  TVec3 GetVelocity() const override { return Velocity; }
  float GetSubmergedVolume() const override { return Submerged; }
  bool GetSubmergedBox(TVec3& centre, TVec3& size) const override {
    centre = BoxCentre;
    size = BoxSize;
    return HasBuoy;
  }
  TVec3 GetHullBoxSize() const override { return HullSize; }
};

// Calm water: no wave frames, so every normalised height is the level (0.5).
class TFlatWater : public TWaterBase {
public:
  void Render(double) override {}
  void RenderTextures() override {}
};

class TCraftOnWater {
public:
  TCraftOnWater() {
    SetCurrentWater(&water);
    auto body = std::make_unique<TStubBody>();
    stub = body.get();
    wake = std::make_unique<TBoatWake>(&node, std::move(body), &time);
  }
  ~TCraftOnWater() {
    wake.reset();
    SetCurrentWater(nullptr);
  }

  // One drawn frame: the node follows the velocity (heading along it), then list 0 runs.
  void Frame(float dt) {
    TVec3 p = node.GetPosition();
    Vec3AddScaledTo(p, stub->Velocity, dt);
    p.z = 0.0f;
    TMat4& m = node.GetLocalMatrixRef();
    TVec3 d{stub->Velocity.x, stub->Velocity.y, 0.0f};
    if (!Vec3IsNull(d)) {
      Vec3Normalize(d);
      m = Mat4Identity;
      m.m[0][0] = d.x, m.m[0][1] = d.y;
      m.m[1][0] = -d.y, m.m[1][1] = d.x;
    }
    node.SetPosition(p);
    node.UpdateWorld(true);
    time.Update(TTimeManager::FrameList, dt);
  }
  void Run(float seconds, float dt) {
    for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i) Frame(dt);
  }

  TWaterTrailEmitor& Emitor() { return wake->Emitor(); }

  TFlatWater water;
  TTimeManager time;
  TSceneNode node{"craft"};
  TStubBody* stub = nullptr;
  std::unique_ptr<TBoatWake> wake;
};
