#include "engine/water/SprayParticles.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/water/WaterBase.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Random.h"

namespace {

std::unique_ptr<std::vector<TSprayParticles*>> gSprays;
std::function<double()> gFrameTime;

// Sizes and offsets of the seven attributes, in the order of AttribNames.
struct TAttribField {
  int size;
  size_t offset;
};
constexpr TAttribField kAttribFields[TSprayParticles::AttribCount] = {
    {1, offsetof(TSprayVertex, Life)},      {1, offsetof(TSprayVertex, LifeClamp)},
    {1, offsetof(TSprayVertex, MaxLife)},   {1, offsetof(TSprayVertex, Frame)},
    {1, offsetof(TSprayVertex, AlphaMult)}, {3, offsetof(TSprayVertex, Vstart)},
    {3, offsetof(TSprayVertex, HalfAcc)},
};
static_assert(offsetof(TSprayVertex, Vstart) == 20 && offsetof(TSprayVertex, HalfAcc) == 32 &&
              offsetof(TSprayVertex, U) == 44 && offsetof(TSprayVertex, X) == 52);

const void* At(size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

float SprayLifeClamp(float z, float vz, float a, float level) {
  if (a == 0.0f) return TSprayParticles::NoClamp;
  const float d = vz * vz - 4.0f * a * (z - level);
  // A path that never meets the level lies wholly on one side of it. Pulled down, that side is
  // under the water: a corner thrown from a trough too gently to rise over the level fell on
  // through the sea for the burst's whole life, and the sea does not hide what is under it, so
  // the quad showed as a pale sheet metres long and deep.
  if (!(d >= 0.0f)) return a < 0.0f ? 0.0f : TSprayParticles::NoClamp;
  const float root = std::sqrt(d);
  // Both roots past: the corner went under before the burst began.
  return std::max(0.0f, std::max((root - vz) / (2.0f * a), (-vz - root) / (2.0f * a)));
}

TSprayParticles* TSprayParticles::Create(TSceneNode* parent, const std::string& name) {
  ENGINE_ASSERT(parent != nullptr);
  TGraphicClassManager* classes = GraphicClassManager();
  if (!classes) throw EEngineError("TSprayParticles.Create: no graphic classes");
  auto spray = std::make_unique<TSprayParticles>(
      name, *classes, [classes](int c, int t, TRenderCase rc, const std::string& attrib) {
        return classes->GetAttribLocation(c, t, rc, attrib);
      });
  return static_cast<TSprayParticles*>(parent->AddChild(std::move(spray)));
}

TSprayParticles::TSprayParticles(const std::string& name, IGraphicClassBinder& binder, TAttribLookup attribs)
    : TSceneNode(name), binder_(binder) {
  binder_.GetClassIndex("Particles", "SprayParticles", ClassIndex, ObjectTypeIndex);
  for (int rc = 0; rc < kRenderCaseCount; ++rc)
    for (int a = 0; a < AttribCount; ++a)
      AttribLocations[rc][a] = attribs ? attribs(ClassIndex, ObjectTypeIndex, TRenderCase(rc), AttribNames[a]) : -1;
  // One quarter of a four-frame strip per corner; every vertex dead.
  constexpr float corners[4][2] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 1.0f}, {0.0f, 1.0f}};
  for (int v = 0; v < VertexCapacity; ++v) {
    vertices_[size_t(v)].Life = -1.0f;
    vertices_[size_t(v)].U = corners[v % 4][0];
    vertices_[size_t(v)].V = corners[v % 4][1];
  }
  for (int i = 0; i < BurstCount; ++i) FreeStack[size_t(i)] = i;
  FreeTop = BurstCount;
  Mesh.AllocateCustom(sizeof(TSprayVertex), ptQuad, 0, VertexCapacity);
  if (SDL_GL_GetCurrentContext() != nullptr) {
    std::copy(vertices_.begin(), vertices_.end(), static_cast<TSprayVertex*>(Mesh.VertexData()));
    Mesh.UploadGL(buDynamicDraw, buStaticDraw, sizeof(TSprayVertex), &SetUpArrays, this, true);
  }
  if (!gSprays) gSprays = std::make_unique<std::vector<TSprayParticles*>>();
  gSprays->push_back(this);
}

TSprayParticles::~TSprayParticles() {
  if (gSprays) {
    std::erase(*gSprays, this);
    if (gSprays->empty()) gSprays.reset();
  }
}

TSprayCorner* TSprayParticles::NewBurst(float alphaMult, float maxLife) {
  if (FreeTop == 0 || !(maxLife >= 0.0f) || !std::isfinite(maxLife)) return nullptr;
  TSprayBurst& b = Bursts[size_t(FreeStack[size_t(--FreeTop)])];
  b.New = 1;
  b.Age = 0.0f;
  b.AlphaMult = alphaMult;
  b.MaxLife = maxLife;
  return b.Corners.data();
}

void TSprayParticles::WriteBurst(int index, float level) {
  TSprayBurst& b = Bursts[size_t(index)];
  const float frame = float(Random(4)) / 4.0f;
  // The burst is seen until its first corner falls back into the sea, fading out on the way: a
  // quad with some corners held on the water and others in the air lay on the waves as a pale
  // sheet, and one with a corner under the water reached down through the sea, which hides
  // nothing drawn after it (a craft turning hard leaves a trail of them). A corner under the
  // water for good ends the burst at once; only corners that never fall (the rear spray's,
  // which lie on the surface) have no say. The burst goes back to the pool when it has faded.
  float clamps[4];
  float landing = b.MaxLife;
  for (int k = 0; k < 4; ++k) {
    const TSprayCorner& c = b.Corners[size_t(k)];
    clamps[k] = SprayLifeClamp(c.Position.z, c.Vstart.z, c.HalfAcc.z, level);
    if (clamps[k] < NoClamp) landing = std::min(landing, clamps[k]);
  }
  b.MaxLife = landing;
  for (int k = 0; k < 4; ++k) {
    const TSprayCorner& c = b.Corners[size_t(k)];
    TSprayVertex& v = vertices_[size_t(index * 4 + k)];
    v.Life = b.Age;
    v.LifeClamp = clamps[k];
    v.MaxLife = landing;
    v.Frame = frame;
    v.AlphaMult = b.AlphaMult;
    v.Vstart[0] = c.Vstart.x, v.Vstart[1] = c.Vstart.y, v.Vstart[2] = c.Vstart.z;
    v.HalfAcc[0] = c.HalfAcc.x, v.HalfAcc[1] = c.HalfAcc.y, v.HalfAcc[2] = c.HalfAcc.z;
    v.X = c.Position.x, v.Y = c.Position.y, v.Z = c.Position.z;
  }
}

void TSprayParticles::Update(float dt) {
  const TWaterBase* water = CurrentWater();
  const float level = water ? water->Level : 0.0f;
  for (int i = 0; i < BurstCount; ++i) {
    TSprayBurst& b = Bursts[size_t(i)];
    if (!(b.MaxLife >= 0.0f)) continue;
    if (b.New) {
      WriteBurst(i, level);
      b.New = 0;
    } else if (b.MaxLife <= b.Age) {
      b.Age = -1.0f;
      b.MaxLife = -1.0f;
      FreeStack[size_t(FreeTop++)] = i;
      for (int k = 0; k < 4; ++k) vertices_[size_t(i * 4 + k)].Life = -1.0f;
    } else {
      b.Age = std::min(b.Age + dt, b.MaxLife + 0.00001f);
      for (int k = 0; k < 4; ++k) vertices_[size_t(i * 4 + k)].Life = b.Age;
    }
  }
  if (Mesh.Uploaded()) {
    glBindBuffer(GL_ARRAY_BUFFER, Mesh.VertexBuffer());
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(vertices_)), vertices_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
}

void TSprayParticles::BindMap(TRenderCase, const std::string& mapName, bool& enable) {
  enable = enable && mapName == "TextureMap" && SprayTexture;
  if (enable) SprayTexture->Bind();
}

void TSprayParticles::SetUpArrays(void* self) {
  auto& spray = *static_cast<TSprayParticles*>(self);
  constexpr GLsizei stride = sizeof(TSprayVertex);
  const TRenderCase rc = spray.binder_.GetRenderCase();
  for (int a = 0; a < AttribCount; ++a) {
    const int location = rc < kRenderCaseCount ? spray.AttribLocations[rc][a] : -1;
    if (location < 0) continue;
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), kAttribFields[a].size, GL_FLOAT, GL_FALSE, stride,
                          At(kAttribFields[a].offset));
  }
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, At(offsetof(TSprayVertex, U)));
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, At(offsetof(TSprayVertex, X)));
}

void TSprayParticles::Draw(int) {
  Update(gFrameTime ? float(gFrameTime()) : 0.0f);
  if (!Mesh.Uploaded()) return;
  glDepthMask(GL_FALSE);
  Mesh.BeginDraw();
  try {
    Mesh.Draw();
  } catch (...) {
    Mesh.EndDraw();
    glDepthMask(GL_TRUE);
    throw;
  }
  Mesh.EndDraw();
  // The generic arrays are not part of every driver's pushed client state.
  const TRenderCase rc = binder_.GetRenderCase();
  for (int a = 0; a < AttribCount; ++a)
    if (rc < kRenderCaseCount && AttribLocations[rc][a] >= 0) glDisableVertexAttribArray(GLuint(AttribLocations[rc][a]));
  glDepthMask(GL_TRUE);
}

void DrawAllSprayParticles() {
  TGeometryRenderer* renderer = GeometryRenderer();
  if (!gSprays || !renderer) return;
  for (TSprayParticles* spray : *gSprays) renderer->Add(spray);
}

int SprayParticlesCount() { return gSprays ? int(gSprays->size()) : 0; }

void SetSprayFrameTimeSource(std::function<double()> source) { gFrameTime = std::move(source); }
