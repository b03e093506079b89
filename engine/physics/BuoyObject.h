#pragma once
// Floating bodies. A TBuoyObject is a rigid body whose forces are gravity and those of its
// buoys: every solver step each TBuoy cuts its closed hull against the local water surface,
// pushes the body up with the weight of the displaced water at the centroid of the submerged
// volume, then applies water and air resistance of its chosen kinds; the body's spin is
// damped and rope anchors hold it near fixed points.
//
// Units: metres, kilograms, seconds, radians. Constants: gravity 9.8, water density 998 (499 in
// the dynamic-pressure terms), air density 1.2. Hull corners are body axes, closed and wound
// counter-clockwise seen from outside.
//
// The water is the one given with SetWater, else the environment's current water
// (CurrentWater()); with neither, calm water at level 0.
//
// Building one from values (what the "PhysicalObject" loader does):
//
//   TBuoyObjectDesc desc;
//   desc.Mass = 500; desc.Inertia = ...;            // body axes
//   TBuoyDesc& buoy = desc.Buoys.emplace_back();
//   buoy.Triangles = MakeBoxHull({0, 0, 0.3f}, {1, 1, 1});   // or the file's triangles
//   auto body = std::make_unique<TBuoyObject>(node);  // joins the solver
//   body->LoadParams(desc);
//
// Main thread only; everything runs inside the solver step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/HullTriangle.h"
#include "engine/physics/RigidBody.h"

class TBuoyObject;
class TWaterBase;

inline constexpr float PhysicsGravity = 9.8f;
inline constexpr float WaterDensity = 998.0f;
inline constexpr float HalfWaterDensity = 499.0f;
inline constexpr float AirDensity = 1.2f;

// Resistance kinds (ResistanceType / AirResistanceType).
inline constexpr uint8_t ResistanceNone = 0;     // air only
inline constexpr uint8_t ResistanceDamping = 1;  // per-axis velocity factors
inline constexpr uint8_t ResistanceSimple = 2;   // drag on the box of the wetted (or whole) hull
inline constexpr uint8_t ResistanceComplex = 3;  // pressure and drag per submerged piece (water only)

// "complex", "simple" or "damping" in any letter case; any other text gives Default.
uint8_t WaterResistanceTypeFromText(const std::string& Text, uint8_t Default = ResistanceComplex);
// "none", "simple" or "damping" in any letter case; any other text gives Default.
uint8_t AirResistanceTypeFromText(const std::string& Text, uint8_t Default = ResistanceNone);

// One buoy's values, as a "Buoy" element gives them.
struct TBuoyDesc {
  uint8_t ResistanceType = ResistanceComplex;
  TVec3 ResistanceFactor{0.997f, 0.997f, 0.997f};
  uint8_t AirResistanceType = ResistanceNone;
  TVec3 AirResistanceFactor{0.3926991f, 1.2f, 0.5f};
  // Only the corners are read; normals, areas and centroids are derived.
  THullTriangleList Triangles;
};

// A buoy object's values, as a "BuoyObject" element gives them.
struct TBuoyObjectDesc {
  float Mass = 0.0f;
  TMat3 Inertia = Mat3Identity;  // rows Vect0..Vect2, body axes
  bool HasWaterAngularDamping = false;
  TVec3 WaterAngularDamping{1.0f, 1.0f, 1.0f};
  std::vector<TBuoyDesc> Buoys;
};

// The water plane near the body point Point, in body axes, normal pointing down into the
// water: its value at a point is that point's depth below the surface. Waves flatten with the
// body's speed, down to 40 % of their height at 24.6 m/s and above.
TPlane GetLocalWaterPlane(const TBuoyObject& Body, const TVec3& Point);

class TBuoy {
public:
  // A buoy of Body (must not be null: EAssertionFailed "TBuoy.Create: Body must be assigned").
  // Computes the hull values; a hull of HullMinVolume or less is logged as a warning (it gives
  // no lift) and keeps HullVolume 0.
  TBuoy(TBuoyObject* Body, const TBuoyDesc& Desc);
  // A copy of Source for a new owner: hull, kinds, factors and hull values; fresh step state.
  TBuoy(TBuoyObject* Body, const TBuoy& Source);
  TBuoy(const TBuoy&) = delete;
  TBuoy& operator=(const TBuoy&) = delete;

  // Clips the hull against the water, computes the submerged volume and centroid and adds the
  // lift to the body.
  void UpdateForces();
  // Flow, then the water resistance of ResistanceType and the air resistance of
  // AirResistanceType.
  void ApplyResistance();

  // Submerged share of the hull, 0..1; 0 for a hull without volume.
  float SubmergedFraction() const;

  std::vector<bool> SubmergedFlags;  // per hull triangle: left a submerged piece last step
  // Box of the submerged pieces' corners (body axes), written by the complex water resistance.
  TVec3 SubmergedBoxCentre;
  TVec3 SubmergedBoxSize;
  TVec3 ResistanceFactor{0.997f, 0.997f, 0.997f};
  TVec3 AirResistanceFactor{0.3926991f, 1.2f, 0.5f};
  uint8_t AirResistanceType = ResistanceNone;
  uint8_t ResistanceType = ResistanceComplex;
  float HullExtent = 0.0f;      // largest side of the hull box
  TPlane WaterLevelPlane;       // flat plane at the water level, body axes, normal down
  TBuoyObject* Body = nullptr;  // owner
  TVec3 Flow;                   // -(body velocity in body axes)
  TVec3 CutCentre;              // mean of the last clipping's cut points
  float WettedArea = 0.0f;      // written by the complex water resistance
  float SubmergedVolume = 0.0f; // m^3, last step
  float HullVolume = 0.0f;      // m^3, whole hull
  int TriangleCount = 0;
  int ClippedCount = 0;
  THullTriangleList Triangles;
  THullTriangleList Clipped;  // two pieces per triangle at most: sized once, no per-step allocation
  TVec3 HullCentroid;
  TVec3 SubmergedCentroid;
  TVec3 HullBoxSize;    // box of the hull corners and the body origin
  TVec3 HullFaceAreas;  // (size.y*size.z, size.x*size.z, size.x*size.y)
  TVec3 HullBoxCentre;
  // True: each triangle is cut against the water sampled at its own centroid. False: one
  // plane, sampled at SubmergedCentroid, for the whole buoy (cheap objects such as gates).
  bool PerTrianglePlanes = true;

private:
  void ApplyDamping(const TVec3& Factors);
  void ComputePieceBox(TVec3& Centre, TVec3& Size) const;
  void ApplySimpleWaterResistance();
  void ApplyComplexWaterResistance(float t);
  void ApplySimpleAirResistance(float a);
};

class TBuoyObject : public TRigidBody {
public:
  struct TAnchor {
    TVec3 AnchorPoint;  // world
    TVec3 BodyPoint;    // body axes
    float Slack = 0.0f;
    float MaxLength = 0.0f;
  };

  // A body on a top-level node (else EEngineError, see TRigidBody); joins the solver. No buoys
  // until LoadParams or AddBuoy.
  explicit TBuoyObject(TSceneNode* Node);
  ~TBuoyObject() override;
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TBuoyObject>(Node);
  }

  // Mass and inertia, then one buoy per Desc.Buoys entry (replacing any), the object hull box
  // and, when given, WaterAngularDamping.
  void LoadParams(const TBuoyObjectDesc& Desc);
  // Appends one buoy and refreshes HullVolume and the object hull box. Returns its index.
  int AddBuoy(const TBuoyDesc& Desc);

  void ComputeForces() override;
  // Copies mass and inertia first; then Source must be a buoy object, else EEngineError
  // "TBuoyObject.AssignParams: parameter must be buoy object". Copies hull values, buoys,
  // damping, and re-creates Source's anchors relative to this body's current position.
  void AssignParams(const TRigidBody& Source) override;
  // The buoys' resistance, then the spin damping.
  virtual void ApplyResistance();

  // MaxLength := Slack + distance from AnchorPoint to the body point's world position.
  int AddAnchor(const TVec3& BodyPoint, const TVec3& AnchorPoint, float Slack);
  void ClearAnchors();
  int GetAnchorCount() const { return int(Anchors.size()); }
  const TAnchor& GetAnchor(int Index) const;

  // An index outside 0..BuoyCount-1 is an assertion failure.
  TBuoy& GetBuoy(int Index) const;
  float GetSubmergedVolume() const;

  // Stands the node upright at the water surface under it and stops all motion (force and
  // torque accumulators are left).
  void PlaceOnWater();

  // The water this body floats on: nullptr (the default) means the current water.
  void SetWater(TWaterBase* Water) { water_ = Water; }
  TWaterBase* GetWater() const;

  std::vector<TAnchor> Anchors;
  TVec3 HullBoxSize;
  TVec3 HullBoxCentre;
  TVec3 AirAngularDamping{0.99f, 0.99f, 0.99f};
  TVec3 WaterAngularDamping{1.0f, 1.0f, 1.0f};
  TPlane WaterPlane;  // the water's lowest level, body axes, normal down; refreshed every step
  float HullVolume = 0.0f;
  int BuoyCount = 0;
  TVec3 UpVector{0.0f, 0.0f, 1.0f};  // world +Z in body axes, refreshed every step
  std::vector<std::unique_ptr<TBuoy>> Buoys;

  // The water level and lowest level used this step (calm water at 0 without a water).
  float WaterLevel() const;
  float WaterMinLevel() const;

protected:
  void ApplyAnchors();
  void UpdateHullBox();

private:
  TWaterBase* water_ = nullptr;
};
