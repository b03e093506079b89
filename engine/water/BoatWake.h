#pragma once
// Boat wakes: the band of foam a craft leaves on the water.
//
// TBoatWake is a scene object on the craft's node. Once per drawn frame (time-manager list 0)
// it measures where the hull meets the water and feeds its TWaterTrailEmitor, which drops a
// cross-section of the band every metre of travel (newest first, at most 256). Each section
// spreads outwards, rides slower over wave crests and fades over its life; sections that cross
// (a turn) share their spread direction and fade faster. The band is rebuilt every frame into
// one triangle strip, each section laid square to the band's track and kept short of where it
// meets its neighbour on the inside of a turn, so the strip never folds over itself (which would
// add the band twice and end it in a crisp edge). DrawAllWakes draws every wake's strip into the
// water's wake map, keeping the larger where strips overlap, and the water adds that map to its
// height passes: a churn on the height (red) and foam (green), both fading out towards the
// band's borders, so wakes roughen and whiten the drawn water and melt into the sea beside them.
//
//   auto wake = std::make_unique<TBoatWake>(craftNode, std::move(body), timeManager);
//   craftNode->AddObject(std::move(wake));          // or keep it; it leaves its lists when freed
//   ...
//   DrawAllWakes(1.8f);                              // into the water's wake map
//
// The floating body is seen through IWakeBody (the physics layer adapts its TBuoyObject), the
// water through CurrentWater() (calm water at level 0 without one). Strips live in a vertex
// buffer when a GL context is current at creation, else in local memory (tests). Units: metres,
// seconds. Main thread only.
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/RenderableMesh.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/Animable.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneObject.h"

class TTimeManager;
class TSceneNode;

// What a wake reads from its floating body.
class IWakeBody {
public:
  virtual ~IWakeBody() = default;
  // World velocity, m/s.
  virtual TVec3 GetVelocity() const = 0;
  // Submerged volume of all buoys, m^3.
  virtual float GetSubmergedVolume() const = 0;
  // Box of the first buoy's submerged pieces (body axes); false when the body has no buoy.
  virtual bool GetSubmergedBox(TVec3& Centre, TVec3& Size) const = 0;
  // Size of the union of the buoys' hull boxes (body axes).
  virtual TVec3 GetHullBoxSize() const = 0;
};

// One cross-section of the band.
struct TTrailSection {
  float TexV = 0.0f;       // texture coordinate along the band
  float Life = 0.0f;       // seconds
  float Remaining = 0.0f;  // seconds left
  float Intensity = 0.0f;  // 0..1
  TVec3 LeftEdge;
  TVec3 RightEdge;
  TVec3 Side;              // unit vector to the right of travel at emission (averaged on crossing)
  TVec3 Spread;            // Side * SpreadSpeed: how fast the edges move apart
  float SpreadSpeed = 0.0f;
  TTrailSection* Next = nullptr;  // the next older section
};

// Strip vertex, 36 bytes.
struct TTrailVertex {
  float U, V;
  float R, G, B, A;
  float X, Y, Z;
};
static_assert(sizeof(TTrailVertex) == 36);

// The body's cells for wake sources: built at creation, not used further.
class TWakeSources {
public:
  explicit TWakeSources(const IWakeBody& Body);
  const IWakeBody& Body;
  float CellSize = 1.0f;
  float ExtentX = 0.0f, ExtentY = 0.0f;
  int CellsX = 0, CellsY = 0;
  float HalfExtentX = 0.0f, HalfExtentY = 0.0f;
  std::vector<float> Cells;  // CellsX * CellsY
};

class TWaterTrailEmitor : public TNonRefInterfacedObject {
public:
  static constexpr int MaxSections = 256;
  static constexpr int MaxVertices = 4 + 2 * MaxSections;

  // Body must not be null (asserted). The trail texture is taken from the texture manager when
  // there is one (a missing file raises its error); the strip goes to a buffer object when a GL
  // context is current.
  TWaterTrailEmitor(const IWakeBody* Body, const char* TextureName);
  ~TWaterTrailEmitor() override;

  // Rebuilds the strip with dt, then emits a section per EmitDistance of travel.
  void Update(float dt);
  void Start();
  void Stop();
  // Draws the strip with the trail program (needs GL and the wake programs).
  void Draw(float RangeCorrection);

  TRenderableMesh Mesh;
  bool Continuous = false;
  const IWakeBody* Boat;
  int SectionCount = 0;
  int VertexCount = 0;
  TVec3 Color{1.0f, 1.0f, 1.0f};
  float SpreadSide = 0.0f;
  float SectionLife = 0.0f;
  float TexStep = 0.2f;
  float EmitDistance = 1.0f;
  float Travelled = 0.0f;
  TRefPtr<ITexture> TrailTexture;
  TTrailSection* Sections = nullptr;  // newest first
  TVec3 LeftPoint, RightPoint;
  TVec3 LastEmit;
  TVec3 SideVector;
  TVec3 BowPoint;
  bool Stopped = true;

  // The vertices of the last rebuild (VertexCount of them).
  const TTrailVertex* Vertices() const { return vertices_.data(); }

private:
  // A cross-section as the strip lays it: its centre, the unit direction to its right edge and
  // how far it reaches either way.
  struct TStripSection {
    TVec3 Centre, Side;
    float Right, Left, V, Alpha;
  };

  void EmitSection();
  void Rebuild(float dt);
  void LayStripFlat();
  TVec3 EmitMidpoint() const;

  std::vector<TTrailVertex> vertices_;  // the strip, copied to the buffer after each rebuild
  std::vector<TStripSection> strip_;    // the current point and the sections, newest first
};

class TBoatWake : public TSceneObject, public TAnimableBase {
public:
  // Attaches to CraftNode (the creator keeps ownership unless it hands the wake to the node),
  // builds the sources and the emitor ("trail.tga", continuous, sections live 5 s), registers
  // in the time manager's frame list (when one is given) and in the wake list.
  TBoatWake(TSceneNode* CraftNode, std::unique_ptr<IWakeBody> Body, TTimeManager* TimeManager);
  ~TBoatWake() override;

  // Per drawn frame: emission points, start and stop with the hull's immersion, spread speed,
  // then the emitor's update.
  void Animate(int TimerId, float dt) override;

  IWakeBody& Body() const { return *body_; }
  TWakeSources& Sources() const { return *sources_; }
  TWaterTrailEmitor& Emitor() const { return *emitor_; }

private:
  std::unique_ptr<IWakeBody> body_;
  std::unique_ptr<TWakeSources> sources_;
  std::unique_ptr<TWaterTrailEmitor> emitor_;
  TTimeManager* timeManager_ = nullptr;
};

// Draws every wake's band into the current target, a wake map cleared to nothing that the
// water adds to its height passes (range correction 1.8 for the wave height map's range): red
// rises, green is foam. Where bands overlap (two craft, or one circling over its own track) the
// larger of each is kept, so overlaps look like one pass. Nothing without wakes.
void DrawAllWakes(float RangeCorrection);
// Registered wakes (0 when the list does not exist).
int WakeCount();
