#pragma once
// A floating body as its wake sees it: the wake (water layer) reads velocity, immersion and
// hull boxes through IWakeBody; this adapter answers from a TBuoyObject, which must outlive it.
#include <memory>

#include "engine/physics/BuoyObject.h"
#include "engine/water/BoatWake.h"

class TBuoyWakeBody final : public IWakeBody {
public:
  explicit TBuoyWakeBody(const TBuoyObject& Body) : body_(Body) {}
  TVec3 GetVelocity() const override { return body_.Velocity; }
  float GetSubmergedVolume() const override { return body_.GetSubmergedVolume(); }
  bool GetSubmergedBox(TVec3& Centre, TVec3& Size) const override {
    if (body_.BuoyCount < 1) return false;
    const TBuoy& buoy = body_.GetBuoy(0);
    Centre = buoy.SubmergedBoxCentre;
    Size = buoy.SubmergedBoxSize;
    return true;
  }
  TVec3 GetHullBoxSize() const override { return body_.HullBoxSize; }

private:
  const TBuoyObject& body_;
};

// The wake of a craft: on CraftNode, for Body, animated by TimeManager's frame list.
inline std::unique_ptr<TBoatWake> CreateBoatWake(TSceneNode* CraftNode, const TBuoyObject& Body,
                                                 TTimeManager* TimeManager) {
  return std::make_unique<TBoatWake>(CraftNode, std::make_unique<TBuoyWakeBody>(Body), TimeManager);
}
