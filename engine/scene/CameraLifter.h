#pragma once
// Camera lifters and the water floor: the two corrections the chase camera applies to its
// position every frame.
//
// A TCameraLifter is a box envelope (read from the "Scene" file) around which a height band
// is kept clear: a camera that comes within the start distance while inside the band is eased
// toward the band's top or bottom edge, whichever half it entered in, and reaches the edge
// when it is over the box. It is never pulled back toward the middle.
#include <cstdint>
#include <vector>

#include "engine/scene/Envelope.h"

class TCamera;

class TCameraLifter : public TBoxEnvelope {
public:
  enum : std::uint8_t { SmoothLinear = 0, SmoothCosine = 1 };

  // Joins the global lifter list (creation order); destruction leaves it.
  explicit TCameraLifter(const TVec3& size);
  ~TCameraLifter() override;

  float GetStartDistance() const { return startDistance_; }
  void SetStartDistance(float value) { startDistance_ = value; }
  float GetMinHeight() const { return minHeight_; }
  void SetMinHeight(float value) { minHeight_ = value; }
  float GetMaxHeight() const { return maxHeight_; }
  void SetMaxHeight(float value) { maxHeight_ = value; }
  std::uint8_t GetSmooth() const { return smooth_; }
  void SetSmooth(std::uint8_t value) { smooth_ = value; }
  // The camera height when it came within reach; NaN while it is out of reach.
  float GetEntryHeight() const { return entryHeight_; }

  // Lifts a top-level camera (parent null or a TScene; others raise EAssertionFailed
  // "TCameraLifter.Calc: Camera must be top node, for now. "). Nothing for a null camera.
  // The band is [minHeight, maxHeight] above the reference point: the lifter's position
  // when its size is zero, else the point of the box nearest to the camera.
  void Calc(TCamera* camera);

private:
  float startDistance_ = 0.0f;
  float entryHeight_;
  float minHeight_ = 0.0f;
  float maxHeight_ = 0.0f;
  std::uint8_t smooth_ = SmoothLinear;
};

// Every lifter alive, in creation order (not owned).
const std::vector<TCameraLifter*>& CameraLifters();

// TCameraLifter::Calc(camera) for every lifter, in creation order.
void ApplyCameraLifters(TCamera* camera);

// The water level the camera must stay above. Stands in for the environment's water surface;
// the water subsystem installs its own with SetCameraWaterLevel.
class IWaterLevel {
public:
  // The highest level the surface reaches (world z).
  virtual float MaxLevel() const = 0;

protected:
  ~IWaterLevel() = default;
};

// The water cameras keep above (not owned), or nullptr for none.
void SetCameraWaterLevel(IWaterLevel* water);
IWaterLevel* GetCameraWaterLevel();

// Keeps the camera at least its near distance above the water's highest level: a camera below
// that height gets its local translation moved up (for a camera under another node, the world
// point is taken into the parent's frame). The world matrix is not updated here. Nothing
// without a water level or a camera.
void KeepCameraAboveWater(TCamera* camera);
