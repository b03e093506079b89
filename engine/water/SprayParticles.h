#pragma once
// Water spray drawn on the GPU. A TSprayParticles node holds a pool of 128 bursts, each a quad
// whose four corners fly on their own ballistic paths: the owner takes a burst (NewBurst), fills
// each corner's start position, start velocity and half acceleration, and leaves. The CPU only
// ages the bursts and recycles them; the vertex program of the "Particles"/"SprayParticles"
// material moves the corners from the age and hides a corner once it falls back through the
// water level (its LifeClamp).
//
//   TSprayParticles* spray = TSprayParticles::Create(craftNode, "SprayA");
//   if (TSprayCorner* c = spray->NewBurst(0.8f, 1.5f))
//     for (int k = 0; k < 4; ++k) c[k] = {start[k], velocity[k], halfAcc[k]};
//
// Every spray registers in one global list; DrawAllSprayParticles queues them in the geometry
// renderer (the scene draw and the water's reflection pass call it). Each draw ages the bursts
// by the frame time, so a spray drawn in two passes of a frame ages twice in that frame.
// Positions are world coordinates. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Geometry.h"
#include "engine/render/GraphicClassBinder.h"
#include "engine/render/RenderableMesh.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneNode.h"


// One corner's ballistic path: position(t) = Position + Vstart * t + HalfAcc * t^2.
struct TSprayCorner {
  TVec3 Position;
  TVec3 Vstart;
  TVec3 HalfAcc;
};

struct TSprayBurst {
  uint8_t New = 0;
  float Age = -1.0f;
  float AlphaMult = 0.0f;
  float MaxLife = -1.0f;  // -1 while free
  std::array<TSprayCorner, 4> Corners{};
};

// Vertex of the pool, 64 bytes; burst i owns vertices 4i .. 4i+3.
struct TSprayVertex {
  float Life;       // age of the burst; -1 for a dead vertex
  float LifeClamp;  // when the corner falls back through the water level
  float MaxLife;    // the burst's life, cut short when its first corner falls back into the sea
  float Frame;      // texture frame offset (one of four)
  float AlphaMult;
  float Vstart[3];
  float HalfAcc[3];
  float U, V;
  float X, Y, Z;
};
static_assert(sizeof(TSprayVertex) == 64);

// The time at which a corner starting at height z with vertical speed vz and half acceleration
// a reaches level: the larger root of a t^2 + vz t + (z - level) = 0, or 100000 when there is
// none (a = 0, or a path pushed up that never gets there). A corner that is under the level for
// good (pulled down and never reaching it, or gone under before it starts) gets 0: hidden at
// once.
float SprayLifeClamp(float z, float vz, float a, float level);

class TSprayParticles : public TSceneNode, public IGeometry {
public:
  static constexpr int BurstCount = 128;
  static constexpr int VertexCapacity = BurstCount * 4;
  static constexpr int AttribCount = 7;
  static constexpr float NoClamp = 100000.0f;
  // The per-vertex attributes in location order.
  static constexpr const char* AttribNames[AttribCount] = {"Life",      "LifeClamp", "MaxLife", "Frame",
                                                           "AlphaMult", "Vstart",    "HalfAcc"};

  // The attribute location of a name in one render case of the material (-1: none).
  using TAttribLookup = std::function<int(int classIndex, int objectTypeIndex, TRenderCase renderCase,
                                          const std::string& name)>;

  // A spray node under Parent (which owns it; not null), on the process's graphic-class manager (none:
  // EEngineError "TSprayParticles.Create: no graphic classes").
  static TSprayParticles* Create(TSceneNode* Parent, const std::string& Name);
  // A detached spray on the given materials: the class and object-type indices and each case's
  // attribute locations are looked up here. The vertices go to a buffer object when a GL
  // context is current, else they stay in memory. Joins the global list.
  TSprayParticles(const std::string& Name, IGraphicClassBinder& Binder, TAttribLookup Attribs);
  ~TSprayParticles() override;

  // Pops a free burst: New, age 0, the two values stored; the caller fills the four corners
  // through the returned pointer. nullptr when all bursts are in use, and for a life that is
  // negative or not finite (such a burst could never be freed).
  TSprayCorner* NewBurst(float AlphaMult, float MaxLife);

  // Ages the bursts by dt (new ones are written whole, dead ones freed and their vertices
  // marked dead) and, with a buffer, writes the vertices to it.
  void Update(float dt);

  // IGeometry.
  void SetProgramParams(TRenderCase, TShaderProgramObject*) override {}
  void BindMap(TRenderCase renderCase, const std::string& mapName, bool& enable) override;
  void SetAsmParams(TRenderCase, TAsmShader*) override {}
  void ResetAsmParams(TRenderCase) override {}
  // Update with the frame time, then draw the pool with depth writes off.
  void Draw(int pass) override;
  int GetTriangleCount() override { return 0; }
  float GetSortKey() override { return -1.0f; }
  IGeometryGroup* GetGroup() override { return nullptr; }
  int GetClassIndex() override { return ClassIndex; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return ObjectTypeIndex; }

  int ClassIndex = -1;
  int ObjectTypeIndex = -1;
  TRenderableMesh Mesh;
  TRefPtr<ITexture> SprayTexture;  // bound for "TextureMap" when set
  int AttribLocations[kRenderCaseCount][AttribCount];
  int FreeTop = 0;
  std::array<TSprayBurst, BurstCount> Bursts{};
  std::array<int, BurstCount> FreeStack{};

  const TSprayVertex* Vertices() const { return vertices_.data(); }

private:
  static void SetUpArrays(void* self);
  void WriteBurst(int index, float level);

  IGraphicClassBinder& binder_;
  std::array<TSprayVertex, VertexCapacity> vertices_{};
};

// Adds every registered spray to the geometry renderer (nothing without one).
void DrawAllSprayParticles();
// Registered sprays.
int SprayParticlesCount();
// Where Draw takes its time step from: the engine installs its frame time. Without a source
// the bursts do not age when drawn.
void SetSprayFrameTimeSource(std::function<double()> Source);
