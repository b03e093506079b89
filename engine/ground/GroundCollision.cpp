#include "engine/ground/GroundCollision.h"

#include <algorithm>
#include <memory>

#include "core/CacheFiles.h"
#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/ground/GroundHeightRender.h"
#include "engine/render/RenderableMesh.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {

TGroundCollision* gInstance = nullptr;
std::unique_ptr<TGroundCollision> gOwned;  // the one BuildNatureGround made
std::string gShaderFolder;

// The program file: in the shader folder when it is there, else through the search paths.
std::string GroundShaderFile(const std::string& name) {
  if (!gShaderFolder.empty()) {
    const std::string inFolder = gShaderFolder + name;
    if (!FileServices() || !FileServices()->ResolvePath(inFolder).empty()) return inFolder;
  }
  return FileServices() ? FileServices()->FindFile(name) : name;
}

}  // namespace

TGroundCollision* GroundCollision() { return gInstance; }

void SetGroundShaderFolder(const std::string& folder) { gShaderFolder = folder; }
const std::string& GroundShaderFolder() { return gShaderFolder; }

TGroundCollision::TGroundCollision() {
  ENGINE_ASSERT(gInstance == nullptr);
  gInstance = this;
  SetGroundCollisionSource(this);
  SetGroundHeightSource(this);
}

TGroundCollision::~TGroundCollision() {
  Clear();
  if (GroundCollisionSource() == this) SetGroundCollisionSource(nullptr);
  if (GroundHeightSource() == this) SetGroundHeightSource(nullptr);
  if (gInstance == this) gInstance = nullptr;
}

void TGroundCollision::Clear() {
  Heights.clear();
  Heights.shrink_to_fit();
  Size = 0;
  SizeX = SizeY = 0.0f;
  Min = Max = TVec3{};
}

void TGroundCollision::SetField(TGroundField field) {
  ENGINE_ASSERT(field.Size >= 0 && field.Heights.size() == size_t(field.Size) * size_t(field.Size));
  Size = field.Size;
  Min = field.Min;
  Max = field.Max;
  SizeX = field.SizeX;
  SizeY = field.SizeY;
  Heights = std::move(field.Heights);
}

void TGroundCollision::BuildHeightField(const std::string& CacheFile, const std::string& MeshFile, int N,
                                        const TMat4& Matrix) {
  if (N < 1 || N > MaxGroundFieldSize)
    throw EEngineError(Format("TGroundCollision.BuildHeightField: bad height field size %d", N));
  lastBuildFromCache_ = false;
  const std::string meshName = GroundMeshName(MeshFile);
  TGroundField field;
  // A cache made before the mesh or its description (which of the mesh's parts are the ground)
  // last changed describes another ground: a changed island makes it stale.
  const std::string description = CacheFile.empty() ? std::string() : GroundDescriptionFile(MeshFile);
  if (!CacheFile.empty() && !CacheOlderThan(CacheFile, MeshFile) &&
      (description.empty() || !CacheOlderThan(CacheFile, description)) &&
      ReadGroundCache(CacheFile, meshName, Matrix, N, field)) {
    SetField(std::move(field));
    lastBuildFromCache_ = true;
    ConsoleLog("GroundCollision", "Height field read from " + CacheFile);
    return;
  }

  Clear();
  TRenderableMesh mesh;
  mesh.LoadFromFile(MeshFile);
  const std::vector<TGroundRange> ranges = GroundMeshRanges(MeshFile, mesh);
  GroundMeshBounds(mesh, ranges, Matrix, field.Min, field.Max);
  field.SizeX = field.Max.x - field.Min.x;
  field.SizeY = field.Max.y - field.Min.y;
  if (field.Max.z > field.Min.z && field.SizeX > 0.0f && field.SizeY > 0.0f) {
    mesh.InitializeGL(buStaticDraw, buStaticDraw, true);
    RenderGroundHeights(mesh, ranges, Matrix, N, GroundShaderFile("GroundHeightData.vs"),
                        GroundShaderFile("GroundHeightData.fs"), field);
  } else {
    // Nothing to draw over (or an empty projection): the ground is flat at its lowest point.
    field.Size = N;
    field.Heights.assign(size_t(N) * size_t(N), field.Min.z);
  }
  const int size = field.Size;
  SetField(field);
  ConsoleLog("GroundCollision", Format("Height field rendered from %s, %d x %d", MeshFile.c_str(), size, size));
  if (CacheFile.empty()) return;
  if (size != N) {
    ConsoleLog("GroundCollision", Format("Height field not cached: %d x %d instead of %d x %d", size, size, N, N));
    return;
  }
  // Logged when it cannot be written: the field is built, only the next start pays again.
  WriteCacheFile(CacheFile, GroundCacheToBytes(meshName, Matrix, field));
}

bool TGroundCollision::Sample(float x, float y, float& h) const {
  const float n = float(Size);
  const float tu = (x - Min.x) / SizeX * n;
  const float tv = (y - Min.y) / SizeY * n;
  // Inside the field's rectangle, its upper edges excluded; NaN fails both tests.
  if (!(tu >= 0.0f && tu < n && tv >= 0.0f && tv < n)) return false;
  // Texel i holds the height at its centre, i + 1/2 texels from Min: within half a texel of the
  // border the outermost texels hold.
  const float u = std::clamp(tu - 0.5f, 0.0f, n - 1.0f);
  const float v = std::clamp(tv - 0.5f, 0.0f, n - 1.0f);
  const int i0 = std::min(int(u), Size - 1), j0 = std::min(int(v), Size - 1);
  const int i1 = std::min(i0 + 1, Size - 1), j1 = std::min(j0 + 1, Size - 1);
  const float fu = u - float(i0), fv = v - float(j0);
  const float lower = At(i0, j0) + (At(i1, j0) - At(i0, j0)) * fu;
  const float upper = At(i0, j1) + (At(i1, j1) - At(i0, j1)) * fu;
  h = lower + (upper - lower) * fv;
  return true;
}

float TGroundCollision::GetGroundHeight(float x, float y) const {
  if (Heights.empty()) return 0.0f;
  float h;
  return Sample(x, y, h) ? h : Min.z;
}

float TGroundCollision::IsBelowGround(const TVec3& P, bool& Below) const {
  Below = false;
  float h;
  if (Heights.empty() || P.z > Max.z || !Sample(P.x, P.y, h) || !(h >= P.z)) return -1.0f;
  Below = true;
  return h;
}

void TGroundCollision::GetGroundNormal(TVec3& N, float Delta, float x, float y) const {
  if (Heights.empty()) {
    N = TVec3{};
    return;
  }
  const TVec3 a{x - Delta, y, GetGroundHeight(x - Delta, y)};
  const TVec3 b{x + Delta, y, GetGroundHeight(x + Delta, y)};
  const TVec3 c{x, y - Delta, GetGroundHeight(x, y - Delta)};
  const TVec3 d{x, y + Delta, GetGroundHeight(x, y + Delta)};
  N = Vec3Cross(Vec3Sub(a, b), Vec3Sub(c, d));
  const float length = Vec3Length(N);
  // A zero sample distance spans nothing: the ground counts as level there.
  N = length > 0.0f ? Vec3Scale(N, 1.0f / length) : Vec3ZAxis;
}

void TGroundCollision::GetContactFactors(float, float, float& Restitution, float& Friction) const {
  Restitution = 0.5f;
  Friction = 0.5f;
}

TGroundCollision& BuildNatureGround(const std::string& natureFileName, const std::string& storageFile,
                                    const std::string& meshFile, int size) {
  if (!gInstance) gOwned = std::make_unique<TGroundCollision>();
  // No storage name: no cache. Without a Nature file name the storage path is the cache path.
  const std::string cacheFile = storageFile.empty() || natureFileName.empty()
                                    ? storageFile
                                    : CachePathBeside(natureFileName, storageFile);
  gInstance->BuildHeightField(cacheFile, meshFile, size, Mat4Identity);
  return *gInstance;
}

void FreeGroundCollision() { gOwned.reset(); }
