/*
 * Gives floating bodies their forces each step. TBuoyObject::ComputeForces adds gravity, then each
 * TBuoy's UpdateForces clips its hull against water planes from GetLocalWaterPlane, keeps the
 * submerged pieces, volume and centroid, and adds lift. ApplyResistance reads that state for water
 * and air resistance and spin damping, and ApplyAnchors pulls over-stretched ropes back last.
 * UpdateForces must come before ApplyResistance in a step.
 */
#include "engine/physics/BuoyObject.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/render/DevelDraw.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/WaterBase.h"
#include "platform/Assert.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// a is taken by value, so the caller's vector is untouched and the result can sit in an
// expression.
TVec3 MulComponents(TVec3 a, const TVec3& b) {
  Vec3MulComponents(a, b);
  return a;
}

// Neutral factors for the damping blend when a medium's kind is not damping.
inline constexpr TVec3 Ones{1.0f, 1.0f, 1.0f};

}  // namespace

// Lower-cases once, so "SIMPLE" gives ResistanceSimple; "none" is not a water kind and gives
// Default.
uint8_t WaterResistanceTypeFromText(const std::string& Text, uint8_t Default) {
  const std::string t = LowerCase(Text);
  if (t == "complex") return ResistanceComplex;
  if (t == "simple") return ResistanceSimple;
  if (t == "damping") return ResistanceDamping;
  return Default;
}

// "complex" is not an air kind and gives Default, like any unknown text.
uint8_t AirResistanceTypeFromText(const std::string& Text, uint8_t Default) {
  const std::string t = LowerCase(Text);
  if (t == "none") return ResistanceNone;
  if (t == "simple") return ResistanceSimple;
  if (t == "damping") return ResistanceDamping;
  return Default;
}

// Trace of the flattening: Speed 12.3 gives 12.3 / 41 = 0.3, so k = 0.7 and waves count at 70 %;
// from 24.6 m/s the 0.6 cap holds k at 0.4.
TPlane GetLocalWaterPlane(const TBuoyObject& Body, const TVec3& Point) {
  // Waves flatten with speed, down to 40 % of their height at 24.6 m/s.
  const float k = 1.0f - std::min(Body.Speed / 41.0f, 0.6f);
  const TVec3 w = Body.LocalToWorldPoint(Point);
  float h = 0.0f;
  TVec3 up = Vec3ZAxis;
  if (const TWaterBase* water = Body.GetWater()) {
    h = water->Level + k * water->GetWaveHeight(w, false);
    water->GetWaveNormal(w, up);
  }
  // Between straight down and the inward wave normal.
  TVec3 down = Vec3Lerp(TVec3{0.0f, 0.0f, -1.0f}, -up, k);
  Vec3Normalize(down);
  const TVec3 q = Body.WorldToLocalPoint({w.x, w.y, h});
  const TVec3 n = Body.WorldToLocalDir(down);
  // d = -q·n puts q on the plane; with n pointing down, points below the surface give positive
  // values.
  return TPlane{n.x, n.y, n.z, -Vec3Dot(q, n)};
}

// ---- TBuoy ---------------------------------------------------------------------------------

TBuoy::TBuoy(TBuoyObject* Body_, const TBuoyDesc& Desc) {
  if (!Body_) RaiseAssertionFailed("TBuoy.Create: Body must be assigned", __FILE__, __LINE__);
  Body = Body_;
  ResistanceType = Desc.ResistanceType;
  ResistanceFactor = Desc.ResistanceFactor;
  AirResistanceType = Desc.AirResistanceType;
  AirResistanceFactor = Desc.AirResistanceFactor;

  TriangleCount = int(Desc.Triangles.size());
  Triangles.reserve(Desc.Triangles.size());
  // The hull box always holds the body origin.
  TVec3 lo, hi;
  for (const auto& src : Desc.Triangles) {
    Triangles.push_back(MakeHullTriangle(src.VertexA, src.VertexB, src.VertexC));
    for (int i = 0; i < 3; ++i) {
      const TVec3& p = src.Vertex(i);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  HullBoxSize = Vec3Sub(hi, lo);
  HullBoxCentre = Vec3Scale(Vec3Add(lo, hi), 0.5f);
  // Face area across each axis: a box of size (2, 1, 0.5) gives (0.5, 1, 2) and HullExtent 2.
  HullFaceAreas = {HullBoxSize.y * HullBoxSize.z, HullBoxSize.x * HullBoxSize.z, HullBoxSize.x * HullBoxSize.y};
  HullExtent = std::max({HullBoxSize.x, HullBoxSize.y, HullBoxSize.z});

  // Room for two pieces per triangle, set once so UpdateForces never allocates.
  Clipped.resize(Triangles.size() * 2);
  SubmergedFlags.assign(Triangles.size(), false);
  HullVolumeAndCentroid(Triangles.data(), TriangleCount, Vec3Zero, HullVolume, HullCentroid);
  if (HullVolume <= 0.0f) {
    // Such a hull lifts nothing; say so instead of letting the body sink without a word.
    const TSceneNode* node = Body->GetNode();
    // When the buoy is built by AddBuoy, Body->BuoyCount still holds the count before this buoy is
    // appended, which is its index.
    ConsoleLog("Physics",
               Format("Warning: buoy %d of \"%s\" has no hull volume (0.01 m3 or less, %d triangles); "
                      "a closed hull wound counter-clockwise seen from outside is expected",
                      Body->BuoyCount, node ? node->GetName().c_str() : "", TriangleCount));
  }
}

// Hull values are copied, not recomputed, and nothing is logged; SubmergedCentroid is copied
// because a single-plane buoy samples its first water plane there.
TBuoy::TBuoy(TBuoyObject* Body_, const TBuoy& Source) {
  if (!Body_) RaiseAssertionFailed("TBuoy.Create: Body must be assigned", __FILE__, __LINE__);
  Body = Body_;
  ResistanceType = Source.ResistanceType;
  ResistanceFactor = Source.ResistanceFactor;
  AirResistanceType = Source.AirResistanceType;
  AirResistanceFactor = Source.AirResistanceFactor;
  PerTrianglePlanes = Source.PerTrianglePlanes;
  HullExtent = Source.HullExtent;
  HullVolume = Source.HullVolume;
  HullCentroid = Source.HullCentroid;
  SubmergedCentroid = Source.SubmergedCentroid;
  HullBoxSize = Source.HullBoxSize;
  HullBoxCentre = Source.HullBoxCentre;
  HullFaceAreas = Source.HullFaceAreas;
  Triangles = Source.Triangles;
  TriangleCount = Source.TriangleCount;
  Clipped.resize(Triangles.size() * 2);
  SubmergedFlags.assign(Triangles.size(), false);
}

float TBuoy::SubmergedFraction() const {
  // A hull without volume has no meaningful fraction; 0 keeps the resistances finite.
  return HullVolume > 0.0f ? SubmergedVolume / HullVolume : 0.0f;
}

void TBuoy::UpdateForces() {
  ClippedCount = 0;
  TPlane plane;
  // One plane for the whole buoy, sampled at last step's submerged centroid.
  if (!PerTrianglePlanes) plane = GetLocalWaterPlane(*Body, SubmergedCentroid);
  for (int i = 0; i < TriangleCount; ++i) {
    const THullTriangle& t = Triangles[size_t(i)];
    if (PerTrianglePlanes) plane = GetLocalWaterPlane(*Body, t.Centroid);
    // Writes the pieces at the free end of Clipped and returns their count.
    const int n = ClipHullTriangle(t, plane, Clipped.data() + ClippedCount);
    ClippedCount += n;
    SubmergedFlags[size_t(i)] = n > 0;
  }
  // The cut centre lies on the surface, so the open waterline face adds no volume.
  CutCentre = HullCutCentre(Clipped.data(), ClippedCount);
  HullVolumeAndCentroid(Clipped.data(), ClippedCount, CutCentre, SubmergedVolume, SubmergedCentroid);

  const TVec3 down = Body->WorldToLocalDir({0.0f, 0.0f, -1.0f});
  WaterLevelPlane = PlaneFromPointNormal(Body->WorldToLocalPoint({0.0f, 0.0f, Body->WaterLevel()}), down);
  // Weight of displaced water along world up: 0.5 m3 submerged gives 9.8 × 998 × 0.5 = 4890.2 N at
  // the submerged centroid.
  Body->AddForceAtPoint(SubmergedCentroid, Vec3Scale(Body->UpVector, PhysicsGravity * WaterDensity * SubmergedVolume));
}

// Factors act along body axes for the linear velocity, which is turned into body axes, scaled and
// turned back; 0.997 removes 0.3 % of a component per call.
void TBuoy::ApplyDamping(const TVec3& Factors) {
  Vec3MulComponents(Body->AngularVelocity, Factors);
  const TVec3 v = MulComponents(Body->WorldToLocalDir(Body->Velocity), Factors);
  Body->Velocity = Body->LocalToWorldDir(v);
}

void TBuoy::ComputePieceBox(TVec3& Centre, TVec3& Size) const {
  // Seeded from the first piece, so ClippedCount must be above 0, which both callers check first;
  // unlike the hull box, this box does not take in the body origin.
  TVec3 lo = Clipped[0].VertexA;
  TVec3 hi = lo;
  for (int k = 0; k < ClippedCount; ++k) {
    for (int i = 0; i < 3; ++i) {
      const TVec3& p = Clipped[size_t(k)].Vertex(i);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  Centre = Vec3Scale(Vec3Add(lo, hi), 0.5f);
  Size = Vec3Sub(hi, lo);
}

void TBuoy::ApplySimpleWaterResistance() {
  if (ClippedCount == 0) return;
  TVec3 c, s;
  ComputePieceBox(c, s);
  // Flow at the piece box centre, counting the spin, in body axes.
  const TVec3 u = -Body->WorldToLocalDir(Body->GetPointVelocity(c));
  if (!Vec3IsNull(u)) {
    TVec3 f;
    for (int i = 0; i < 3; ++i) {
      // Quadratic drag over the box face across each axis: u.x = -2 m/s, face 0.5 m2 and factor
      // 0.997 give 2 × -2 × 0.5 × 0.997 × 499 ≈ -995 N.
      f[i] = std::fabs(u[i]) * u[i] * s[(i + 1) % 3] * s[(i + 2) % 3] * ResistanceFactor[i] * HalfWaterDensity;
    }
    Body->AddForceAtPoint(c, f);
  }
  const TVec3 w = Body->AngularVelocity;
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3;
    // Levers a quarter side either side of the centre on the next axis; lever × v = lever² × w[i],
    // so each term opposes the spin.
    for (const float lever : {c[n] + s[n] / 4.0f, c[n] - s[n] / 4.0f}) {
      const float v = lever * w[i];
      Body->Torque[i] -= lever * (std::fabs(v) * v * s[i] * s[n] * HalfWaterDensity);
    }
  }
}

// Also refreshes SubmergedBoxCentre, SubmergedBoxSize and WettedArea; a dry buoy gets WettedArea 0
// and an unchanged box. g = 2t is 2 when fully under and 1 when half under.
void TBuoy::ApplyComplexWaterResistance(float t) {
  WettedArea = 0.0f;
  if (ClippedCount == 0) return;
  ComputePieceBox(SubmergedBoxCentre, SubmergedBoxSize);
  // Pressure on the faces the water meets grows with the submerged share.
  const float g = 2.0f * t;
  const TVec3 w = Body->AngularVelocity;
  for (int k = 0; k < ClippedCount; ++k) {
    const THullTriangle& piece = Clipped[size_t(k)];
    const TVec3& p = piece.Centroid;
    // p × w is -(w × p): the water's flow as seen by a point turning with the body.
    const TVec3 f = Vec3Add(Flow, Vec3Cross(p, w));
    // Also skips a flow so slow that its square underflows: normalising it would give NaN,
    // and its pressure is 0 anyway.
    if (Vec3IsNull(f) || !(Vec3LengthSq(f) > 0.0f)) continue;
    const TVec3 dir = Vec3Normalized(f);
    const float cosine = Vec3Dot(dir, piece.Normal);
    WettedArea += piece.Area;
    // Area 0.1 m2, flow 2 m/s and cosine 0.5 give q = 0.5 × 0.5 × 0.1 × 499 × 4 = 49.9; at t = 0.5
    // that is 49.9 N along the normal.
    const float q = 0.5f * cosine * piece.Area * HalfWaterDensity * Vec3Dot(f, f);
    // Here q is negative, so -q gives a positive size along the flow.
    if (cosine < 0.0f) {
      Body->AddForceAtPoint(p, Vec3Scale(dir, -q));  // drag along the flow where the water leaves
    } else {
      Body->AddForceAtPoint(p, Vec3Scale(piece.Normal, q * g));
    }
  }
}

// Works on the whole hull box, scaled by a = 1 - t so a fully submerged buoy gets none: Flow.x =
// -10 with face 2 m2 and a = 1 gives 10 × 2 × 1.2 × 0.6 × -10 = -144 N.
void TBuoy::ApplySimpleAirResistance(float a) {
  if (!Vec3IsNull(Flow)) {
    TVec3 f;
    for (int i = 0; i < 3; ++i) {
      f[i] = std::fabs(Flow[i]) * a * HullFaceAreas[i] * AirDensity * 0.6f * Flow[i];
    }
    Body->AddForceAtPoint(HullBoxCentre, f);
  }
  const TVec3 w = Body->AngularVelocity;
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3;
    for (const float lever : {HullBoxCentre[n] + HullBoxSize[n] / 4.0f, HullBoxCentre[n] - HullBoxSize[n] / 4.0f}) {
      const float v = lever * w[i];
      Body->Torque[i] -= lever * (std::fabs(v) * (a * v) * HullBoxSize[i] * HullBoxSize[n] * 0.6f);
    }
  }
}

void TBuoy::ApplyResistance() {
  Flow = -Body->WorldToLocalDir(Body->Velocity);
  const float t = SubmergedFraction();
  const float a = 1.0f - t;
  switch (ResistanceType) {
    case ResistanceDamping:
      // Air factors (or Ones) at t = 0 and water factors at t = 1: with no air damping and t =
      // 0.25, 1 + 0.25 × (0.997 - 1) = 0.99925 per axis.
      ApplyDamping(Vec3Lerp(AirResistanceType == ResistanceDamping ? AirResistanceFactor : Ones, ResistanceFactor, t));
      break;
    case ResistanceSimple:
      ApplySimpleWaterResistance();
      break;
    case ResistanceComplex:
      ApplyComplexWaterResistance(t);
      break;
    default:
      break;
  }
  switch (AirResistanceType) {
    case ResistanceDamping:
      ApplyDamping(Vec3Lerp(AirResistanceFactor, ResistanceType == ResistanceDamping ? ResistanceFactor : Ones, t));
      break;
    case ResistanceSimple:
      ApplySimpleAirResistance(a);
      break;
    default:
      break;
  }
}

// ---- TBuoyObject ---------------------------------------------------------------------------

TBuoyObject::TBuoyObject(TSceneNode* Node) : TRigidBody(Node) {}

TBuoyObject::~TBuoyObject() = default;

// nullptr when neither is set; callers then use calm water at 0.
TWaterBase* TBuoyObject::GetWater() const { return water_ ? water_ : CurrentWater(); }

float TBuoyObject::WaterLevel() const {
  const TWaterBase* w = GetWater();
  return w ? w->Level : 0.0f;
}

float TBuoyObject::WaterMinLevel() const {
  const TWaterBase* w = GetWater();
  return w ? w->MinLevel : 0.0f;
}

void TBuoyObject::UpdateHullBox() {
  if (Buoys.empty()) return;
  if (Buoys.size() == 1) {
    HullBoxSize = Buoys[0]->HullBoxSize;
    HullBoxCentre = Buoys[0]->HullBoxCentre;
    return;
  }
  TVec3 lo, hi;
  // Union of the buoy boxes: size-2 boxes centred at x 0 and x 3 span -1..4, giving size 5 and
  // centre 1.5.
  for (size_t i = 0; i < Buoys.size(); ++i) {
    const TVec3 half = Vec3Scale(Buoys[i]->HullBoxSize, 0.5f);
    const TVec3 bl = Vec3Sub(Buoys[i]->HullBoxCentre, half);
    const TVec3 bh = Vec3Add(Buoys[i]->HullBoxCentre, half);
    if (i == 0) {
      lo = bl;
      hi = bh;
    } else {
      lo = {std::min(lo.x, bl.x), std::min(lo.y, bl.y), std::min(lo.z, bl.z)};
      hi = {std::max(hi.x, bh.x), std::max(hi.y, bh.y), std::max(hi.z, bh.z)};
    }
  }
  HullBoxSize = Vec3Sub(hi, lo);
  HullBoxCentre = Vec3Scale(Vec3Add(lo, hi), 0.5f);
}

int TBuoyObject::AddBuoy(const TBuoyDesc& Desc) {
  Buoys.push_back(std::make_unique<TBuoy>(this, Desc));
  BuoyCount = int(Buoys.size());
  // Grows with each buoy, so LoadParams zeroes it before adding.
  HullVolume += Buoys.back()->HullVolume;
  UpdateHullBox();
  return BuoyCount - 1;
}

void TBuoyObject::LoadParams(const TBuoyObjectDesc& Desc) {
  SetMass(Desc.Inertia, Desc.Mass);
  // Zeroed with the list so a reload does not add to the old volume; an empty Desc.Buoys keeps the
  // old hull box.
  HullVolume = 0.0f;
  Buoys.clear();
  BuoyCount = 0;
  for (const auto& b : Desc.Buoys) AddBuoy(b);
  if (Desc.HasWaterAngularDamping) WaterAngularDamping = Desc.WaterAngularDamping;
}

TBuoy& TBuoyObject::GetBuoy(int Index) const {
  ENGINE_ASSERT(Index >= 0 && Index < BuoyCount);
  return *Buoys[size_t(Index)];
}

float TBuoyObject::GetSubmergedVolume() const {
  float v = 0.0f;
  for (const auto& b : Buoys) v += b->SubmergedVolume;
  return v;
}

void TBuoyObject::ComputeForces() {
  // Comes first because UpdateForces lifts along Body->UpVector.
  UpVector = WorldToLocalDir(Vec3ZAxis);
  // Weight along world-down in body axes: 500 kg gives 4900 N.
  AddForce(Vec3Scale(UpVector, -Mass * PhysicsGravity));
  for (auto& b : Buoys) b->UpdateForces();
  WaterPlane = PlaneFromPointNormal(WorldToLocalPoint({0.0f, 0.0f, WaterMinLevel()}), -UpVector);
  ApplyResistance();
  // Last, because anchors move the node and apply impulses.
  ApplyAnchors();
}

void TBuoyObject::ApplyResistance() {
  for (auto& b : Buoys) b->ApplyResistance();
  // Under 0.01 m3 submerged the spin loses 2 % per step; otherwise WaterAngularDamping scales each
  // component (ones by default, which means no damping).
  if (GetSubmergedVolume() < 0.01f) {
    Vec3ScaleBy(AngularVelocity, 0.98f);
  } else {
    Vec3MulComponents(AngularVelocity, WaterAngularDamping);
  }
}

int TBuoyObject::AddAnchor(const TVec3& BodyPoint, const TVec3& AnchorPoint, float Slack) {
  TAnchor a;
  a.AnchorPoint = AnchorPoint;
  a.BodyPoint = BodyPoint;
  a.Slack = Slack;
  // A body point 5 m from the anchor with slack 2 gets a 7 m rope.
  a.MaxLength = Slack + Vec3Distance(AnchorPoint, LocalToWorldPoint(BodyPoint));
  Anchors.push_back(a);
  return int(Anchors.size()) - 1;
}

void TBuoyObject::ClearAnchors() { Anchors.clear(); }

const TBuoyObject::TAnchor& TBuoyObject::GetAnchor(int Index) const {
  ENGINE_ASSERT(Index >= 0 && Index < int(Anchors.size()));
  return Anchors[size_t(Index)];
}

void TBuoyObject::ApplyAnchors() {
  TSceneNode* node = GetNode();
  if (!node) return;
  const TPhysicsSolver* solver = GetPhysicsSolver();
  const bool showRopes = solver != nullptr && solver->ShowAnchors;
  for (const TAnchor& a : Anchors) {
    const TVec3 pw = LocalToWorldPoint(a.BodyPoint);
    if (showRopes) DbgAddLine({1, 1, 0}, pw, Vec3Sub(a.AnchorPoint, pw));
    const float distSq = Vec3DistanceSq(pw, a.AnchorPoint);
    if (distSq <= a.MaxLength * a.MaxLength) continue;
    // At 8 m from the anchor on a 7 m rope, the node moves 1 m along this direction.
    const TVec3 dir = Vec3Normalized(Vec3Sub(a.AnchorPoint, pw));
    // Pull the body back onto the rope's length ...
    node->TranslateBy(Vec3Scale(dir, Vec3Distance(pw, a.AnchorPoint) - a.MaxLength));
    // The next anchor (and the rest of the step) must see the body where it now is.
    NodeTransformChanged();
    // ... and take away the point's velocity along the rope.
    const TVec3 r = Vec3Sub(pw, node->GetPosition());
    const TVec3 vp = GetPointVelocity(a.BodyPoint);
    TVec3 wi;
    Vec3MulMat3(Vec3Cross(r, dir), WorldInvInertia, wi);
    // Cancels the point's velocity along the rope, inward or outward, using the inverse mass and
    // the rotational term from WorldInvInertia.
    const float j = -Vec3Dot(vp, dir) / (Vec3Dot(dir, Vec3Cross(wi, r)) + InvMass);
    ApplyImpulse(Vec3Scale(dir, j), pw);
  }
}

void TBuoyObject::PlaceOnWater() {
  TSceneNode* node = GetNode();
  if (!node) return;
  node->MakeUpright();
  TVec3 p = node->GetPosition();
  const TWaterBase* water = GetWater();
  // Uses the full wave height, with no speed flattening; without water the node goes to height 0.
  p.z = water ? water->Level + water->GetWaveHeight(p, false) : 0.0f;
  node->SetPosition(p);
  node->UpdateWorld(true);
  SetVelocity(Vec3Zero);
  AngularVelocity = Vec3Zero;
  AngularAcceleration = Vec3Zero;
  Acceleration = Vec3Zero;
}

void TBuoyObject::AssignParams(const TRigidBody& Source) {
  // The base part is copied first, so a non-buoy Source has its mass and inertia copied before the
  // throw.
  TRigidBody::AssignParams(Source);
  const auto* src = dynamic_cast<const TBuoyObject*>(&Source);
  if (!src) throw EEngineError("TBuoyObject.AssignParams: parameter must be buoy object");
  // Self-assignment stops after the base copy, before Buoys.clear() would lose the buoys to copy.
  if (src == this) return;
  HullBoxSize = src->HullBoxSize;
  HullBoxCentre = src->HullBoxCentre;
  HullVolume = src->HullVolume;
  Buoys.clear();
  for (const auto& b : src->Buoys) Buoys.push_back(std::make_unique<TBuoy>(this, *b));
  BuoyCount = int(Buoys.size());
  WaterAngularDamping = src->WaterAngularDamping;
  AirAngularDamping = src->AirAngularDamping;
  ClearAnchors();
  for (const TAnchor& a : src->Anchors) {
    // Same offset from the body point as on the source, from this body's current position.
    const TVec3 offset = Vec3Sub(a.AnchorPoint, src->LocalToWorldPoint(a.BodyPoint));
    // Keeps the source's current offset, so MaxLength becomes Slack plus that distance, not the
    // source's stored MaxLength.
    AddAnchor(a.BodyPoint, Vec3Add(LocalToWorldPoint(a.BodyPoint), offset), a.Slack);
  }
}
