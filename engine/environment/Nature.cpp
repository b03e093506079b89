/*
 * Holds the single environment object and fills it from a nature file. TNature makes itself the
 * global on construction, gives the sky its fog colour on demand and the water surroundings a
 * light callback, and sends its sun values to GL light 0 whenever a context is current.
 * BuildNature loads the document first, optionally clears, then sets cube map, sun, lens flare,
 * fog, water, sky model and ground collision in that order. The lens flare places its sun from the
 * direction set just before it.
 */
#include "engine/environment/Nature.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>

#include "core/CacheFiles.h"
#include "core/Console.h"
#include "engine/environment/NatureFile.h"
#include "engine/environment/NaturePaths.h"
#include "engine/ground/GroundCollision.h"
#include "engine/resources/Texture.h"
#include "engine/water/Water.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"

// Set only after the document has loaded, so a failed load keeps the previous name.
std::string NatureFileName;

namespace {
TNature* gNature = nullptr;

// Scales the unit sun direction into the flare's sun point, so (0, 0.6, 0.8) becomes (0, 600000,
// 800000).
constexpr float kSunDistance = 1000000.0f;

// Headless runs (tests, tools without a window) keep the values without touching GL.
bool HaveGL() { return SDL_GL_GetCurrentContext() != nullptr; }
}  // namespace

TNature* Nature() { return gNature; }

// Either render-to-texture route counts. Whatever UseSimpleWater rejects becomes the
// projected-grid water.
TWaterKind ChooseWaterKind(const TIniFile& engineIni, const TGLCaps& caps) {
  return UseSimpleWater(engineIni, caps.ARB_shader_objects, caps.ARB_render_texture || caps.EXT_framebuffer_object)
             ? TWaterKind::Simple
             : TWaterKind::ProjectedGrid;
}

TNature::TNature(INatureServices& services) : services_(services) {
  if (gNature) RaiseAssertionFailed("TNature: a second environment", __FILE__, __LINE__);
  sky_ = std::make_unique<TSky>();
  // Read when the sky asks, so a later fog change needs no call.
  sky_->HorizonBandColor = [this] { return FogColor; };
  lensFlare_ = std::make_unique<TLensFlare>();
  gNature = this;
  WaterSurroundings().ApplyLight = [this] { ApplyLight(); };
}

// SetWater({}) runs first, which also unsets the current water if it is this one, before the sky,
// the flare and the surroundings go.
TNature::~TNature() {
  SetWater({});
  sky_.reset();
  lensFlare_.reset();
  ResetWaterSurroundings();
  if (gNature == this) gNature = nullptr;
}

void TNature::CreateWater(const TIniFile& engineIni, const TGLCaps& caps) {
  CreateWater(ChooseWaterKind(engineIni, caps));
}

void TNature::CreateWater(TWaterKind kind) {
  ApplyLight();
  // The old water is dropped before the services make the new one, so the two never exist
  // together. When no surface is made, nothing is logged.
  SetWater({});
  SetWater(services_.CreateWater(kind));
  if (water_.Surface) ConsoleLog("Nature", kind == TWaterKind::Simple ? "Simple water" : "Projected-grid water");
}

void TNature::SetWater(TNatureWater water) {
  // Only this object's own surface is unset as current; a current water set elsewhere stays.
  if (water_.Surface && CurrentWater() == water_.Surface.get()) SetCurrentWater(nullptr);
  // Emptied before the move so the old water is destroyed before the new one is installed.
  water_ = {};
  water_ = std::move(water);
  if (water_.Surface) SetCurrentWater(water_.Surface.get());
}

void TNature::ApplyLight() {
  if (!HaveGL()) return;
  glLightfv(GL_LIGHT0, GL_DIFFUSE, SunDiffuse.Data());
  glLightfv(GL_LIGHT0, GL_AMBIENT, SunAmbient.Data());
  glLightfv(GL_LIGHT0, GL_SPECULAR, SunSpecular.Data());
  // GL transforms the position by the modelview matrix that is current at this call.
  const GLfloat position[4] = {SunDirection.x, SunDirection.y, SunDirection.z, SunDirection.w};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void TNature::SetSunDirection(const TVec4& direction) {
  SunDirection = direction;
  // The water and OnSunDirection get the direction even without GL. Only the light position goes
  // to GL, with w forced to 0 so light 0 is directional.
  WaterSurroundings().SunDirection = {direction.x, direction.y, direction.z};
  if (OnSunDirection) OnSunDirection(direction);
  if (!HaveGL()) return;
  const GLfloat position[4] = {direction.x, direction.y, direction.z, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void TNature::SetSunAmbient(const TColorRGBA& color) {
  SunAmbient = color;
  ApplyLight();
}

void TNature::SetSunDiffuse(const TColorRGBA& color) {
  SunDiffuse = color;
  ApplyLight();
}

void TNature::SetSunSpecular(const TColorRGBA& color) {
  SunSpecular = color;
  ApplyLight();
}

// The sun, fog, flare and water object stay; only the cube map, the water surface's contents and
// the sky are cleared.
void TNature::Clear() {
  SkyCubeMap = nullptr;
  WaterSurroundings().SkyCubeMap = 0;
  if (water_.Surface) water_.Surface->Clear();
  sky_->Clear();
}

namespace {

using namespace NatureXml;

// The water values of a file, read in full before anything is set up.
struct TWaterValues {
  float WaveBase, WaveRange;
  std::string WavesFile;  // in the user's cache folder
  int ImageSize, PointCount, FrameCount;
  float Waves0AnimSpeed, WavesInvSize1, HeightMult;
  // The projected-grid water's only.
  float DeepVisibility = 0, Waves1AnimSpeed = 0, WavesBaseAnimSpeed = 0, WavesInvSize2 = 0, WavesBlend = 0;
  float DisortionX = 0, DisortionY = 0, BeachWavesInvSize = 0, BeachSurgeHeight = 0, BeachHeightWeight = 0;
  TColorRGBA DeepColor{};
  std::string BeachMeshFile;
};

// An integer child of element that must lie in lo..hi; else an error naming the file and element.
int32_t RangedChild(const TXmlNode& element, const char* child, int32_t value, int32_t lo, int32_t hi) {
  // The value passes through unchanged, and the error is raised on the named child. Example:
  // WavesFrameCount 0 against 1..MaxWaveFrameCount is reported as outside that range.
  if (value < lo || value > hi)
    element.RequiredChild(child).RaiseError({}, Format("%d is outside %d..%d", value, lo, hi));
  return value;
}

TWaterValues ReadWater(const TXMLWaterType& w, bool projectedGrid) {
  TWaterValues v{};
  v.WaveBase = w.GetWaveBase();
  v.WaveRange = w.GetWaveRange();
  // The wave frames are generated and cached from these: checked here, where the file is known.
  const TXmlNode& node = w.GetNode();
  v.ImageSize = RangedChild(node, "WavesImageSize", w.GetWavesImageSize(), 1, MaxWaveGridSize);
  v.PointCount = RangedChild(node, "WavesPointCount", w.GetWavesPointCount(), 1, MaxWavePointCount);
  v.FrameCount = RangedChild(node, "WavesFrameCount", w.GetWavesFrameCount(), 1, MaxWaveFrameCount);
  // Multiplied in 64 bits so the product does not overflow int; for example, 64 frames of 512 x
  // 512 are 16777216 texels.
  if (static_cast<long long>(v.FrameCount) * v.ImageSize * v.ImageSize > MaxWaveCacheTexels)
    node.RaiseError({}, Format("WavesFrameCount %d of WavesImageSize %d x %d are more than %lld texels", v.FrameCount,
                               v.ImageSize, v.ImageSize, MaxWaveCacheTexels));
  v.Waves0AnimSpeed = w.GetWaves0AnimSpeed();
  v.WavesInvSize1 = w.GetWavesInvSize1();
  v.HeightMult = w.GetHeightMult();
  // The wave frames are a cache the water makes again when it is missing: it lives in the
  // user's cache folder, not among the data.
  v.WavesFile = CachePath(w.GetWavesFile());
  // The simple water reads no more than this, and the remaining values stay 0.
  if (!projectedGrid) return v;
  v.DeepVisibility = w.GetDeepVisibility();
  v.DeepColor = w.GetDeepColor().GetColor();
  v.Waves1AnimSpeed = w.GetWaves1AnimSpeed();
  v.WavesBaseAnimSpeed = w.GetWavesBaseAnimSpeed();
  v.WavesInvSize2 = w.GetWavesInvSize2();
  v.WavesBlend = w.GetWavesBlend();
  v.DisortionX = w.GetDisortionX();
  v.DisortionY = w.GetDisortionY();
  v.BeachMeshFile = w.GetBeachMeshFile();
  v.BeachWavesInvSize = w.GetBeachWavesInvSize();
  v.BeachSurgeHeight = w.GetBeachSurgeHeight();
  v.BeachHeightWeight = w.GetBeachHeightWeight();
  return v;
}

class TNatureBuilder {
public:
  TNatureBuilder(TNature& nature, const std::string& fileName) : nature_(nature), fileName_(fileName) {}

  void Build(bool resetFirst) {
    // Loaded before anything is cleared, so a file that fails to load leaves the current
    // environment whole.
    std::unique_ptr<TNatureDocument> doc = LoadNatureDocument(fileName_);
    NatureFileName = fileName_;
    if (resetFirst) nature_.Clear();
    const TXMLNatureType root = doc->Root();
    BuildCubeMap(root.GetEnvCubeMap());
    BuildSun(root.GetSun());
    BuildLensFlare(root.GetLensEffect());
    nature_.FogColor = root.GetFogColor().GetColor();
    WaterSurroundings().FogColor = nature_.FogColor;
    BuildWater(root.GetWater());
    const TXMLSkyType sky = root.GetSky();
    nature_.Sky().LoadModel(sky.GetMeshFilename(), [this](const std::string& f) {
      return nature_.Services().LoadSkyModel(f);
    });
    nature_.Sky().KeepHorizon = sky.GetKeepHorizont();
    // The cache belongs to this file's folder, whatever the search paths say; it is kept in the
    // user's cache folder, as the program folder may be read-only.
    const std::string storage = root.GetGroundCollisionStorageFile();
    // An empty storage name gives an empty cache path. A named one is placed beside the nature
    // file, in the cache folder.
    const std::string cache = storage.empty() ? std::string() : CachePathBeside(doc->FileName(), storage);
    const std::string mesh = FindNatureDataFile(root.GetGroundCollisionMeshFile());
    const int size =
        RangedChild(root.GetNode(), "GroundCollisionSize", root.GetGroundCollisionSize(), 1, MaxGroundFieldSize);
    nature_.Services().BuildGround(cache, mesh, size, Mat4Identity);
  }

private:
  void BuildCubeMap(const TXMLCubeMapType& c) {
    // Left is +X, Right -X, Top +Y, Bottom -Y, Front -Z, Back +Z.
    nature_.SkyCubeMap = nature_.Services().LoadCubeMap(
        {c.GetLeft(), c.GetRight(), c.GetTop(), c.GetBottom(), c.GetFront(), c.GetBack()});
    auto* cube = dynamic_cast<TCubeMap*>(nature_.SkyCubeMap.get());
    // Only a TCubeMap gives the water a GL name; any other texture, or none, gives 0.
    WaterSurroundings().SkyCubeMap = cube ? cube->GLName() : 0;
  }

  void BuildSun(const TXMLSunType& sun) {
    const TVec3 d = sun.GetDirection().GetVector();
    // Example: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). NaN and infinite lengths are
    // refused like zero.
    const float length = Vec3Length(d);
    // A zero direction would put NaN into the light, the water shadows and every uniform.
    if (!(length > 0.0f) || !std::isfinite(length))
      throw EEngineError(Format("%s: Sun/Direction must have a length greater than 0", fileName_.c_str()));
    nature_.SetSunDirection({d.x / length, d.y / length, d.z / length, 0.0f});
    // Each colour setter sends the light to GL again.
    nature_.SetSunAmbient(sun.GetAmbient().GetColor());
    nature_.SetSunDiffuse(sun.GetDiffuse().GetColor());
    nature_.SetSunSpecular(sun.GetSpecular().GetColor());
  }

  void BuildLensFlare(const TXMLLensEffectType& e) {
    TLensFlare& flare = nature_.LensFlare();
    const int frameX = e.GetFrameSizeX(), frameY = e.GetFrameSizeY();
    // SetAtlas clears the flare, including its elements, so the flares are added after it.
    flare.SetAtlas(nature_.Services().LoadFlareTexture(e.GetTextureFile(), false), frameX, frameY);
    const TVec4& s = nature_.SunDirection;
    flare.SetSunPosition(TVec3{s.x, s.y, s.z} * kSunDistance);
    const TXMLLensFlareTypeList list = e.GetFlare();
    for (int i = 0; i < list.GetCount(); ++i) {
      const TXMLLensFlareType item = list.GetItem(i);
      flare.AddFlare(item.GetLengthScale(), item.GetSizeScale());
    }
  }

  void BuildWater(const TXMLWaterType& w) {
    TNatureWater& water = nature_.WaterSetup();
    // With no water surface, the file's water values are not even read or checked.
    if (!water.Surface) return;
    if (water.Simple) {
      const TWaterValues v = ReadWater(w, false);
      // The simple water receives a tenth of HeightMult.
      water.Simple->Setup(v.WavesFile, v.ImageSize, v.FrameCount, v.PointCount, v.Waves0AnimSpeed, v.WavesInvSize1,
                          v.HeightMult * 0.1f, v.WaveRange, v.WaveBase);
      return;
    }
    if (!water.ProjGrid) return;
    const TWaterValues v = ReadWater(w, true);
    IProjGridWaterSetup& grid = *water.ProjGrid;
    TWaterBase& surface = *water.Surface;
    // A day-time change with the same water keeps its frames and targets.
    const bool same = grid.Initialized() && v.WaveBase == surface.Level && v.WaveRange == surface.WaveRange &&
                      v.WavesFile == grid.WavesFileName() && v.BeachMeshFile == grid.BeachMeshName();
    // Setup runs only for a grid not yet initialized, or when the level, range, waves file or
    // beach mesh change; the values below are set every time.
    if (!same)
      grid.Setup(v.WavesFile, v.PointCount, v.BeachMeshFile, v.FrameCount, v.ImageSize, v.WaveRange, v.WaveBase);
    grid.SetDeepVisibility(v.DeepVisibility);
    grid.SetDeepColor(v.DeepColor);
    surface.PhaseSpeed[0] = v.Waves0AnimSpeed;
    surface.PhaseSpeed[1] = v.Waves1AnimSpeed;
    surface.DriftSpeed = v.WavesBaseAnimSpeed;
    grid.SetWavesInvSize1(v.WavesInvSize1);
    grid.SetWavesInvSize2(v.WavesInvSize2);
    grid.SetWavesBlend(v.WavesBlend);
    grid.SetDisortionX(v.DisortionX);
    grid.SetDisortionY(v.DisortionY);
    grid.SetBeachWavesInvSize(v.BeachWavesInvSize);
    grid.SetBeachSurgeHeight(v.BeachSurgeHeight);
    grid.SetBeachHeightWeight(v.BeachHeightWeight);
    grid.SetHeightMult(v.HeightMult);
  }

  TNature& nature_;
  // A reference to the caller's name; BuildNature uses the builder within one statement.
  const std::string& fileName_;
};

}  // namespace

void BuildNature(const std::string& FileName, bool ResetFirst) {
  TNature* nature = Nature();
  // Builds into the existing global object. Without one, this throws and nothing is loaded.
  if (!nature) throw EEngineError("BuildNature: no environment");
  TNatureBuilder(*nature, FileName).Build(ResetFirst);
}
