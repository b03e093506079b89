#pragma once
// TNature: the engine's environment. The sun (GL light 0), the fog colour, the sky cube map, the
// sky model, the lens flare and the water, all filled from one "Nature" file per time of day by
// BuildNature.
//
// Lifecycle: the engine creates the one instance (Nature() reaches it) with the services that
// load its resources, calls CreateWater once while it initializes, ApplyLight at the start of
// every scene render, and Clear when it stops. A first build of a venue resets first; a later
// day-time change does not, and keeps the water's frames and targets when its level, range,
// waves file and beach mesh are unchanged (only the tuning values are applied then).
//
// What the environment loads (cube map, flare atlas, sky model, water, ground height field) goes
// through INatureServices, so the logic runs without GL with stand-ins. Main (GL) thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/environment/LensFlare.h"
#include "engine/environment/Sky.h"
#include "engine/math/Math.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"
#include "engine/water/WaterBase.h"

class TIniFile;
struct TGLCaps;

// What the environment asks of the projected-grid water.
class IProjGridWaterSetup {
public:
  virtual ~IProjGridWaterSetup() = default;
  virtual bool Initialized() const = 0;
  // The resolved waves file and the beach mesh (as given) of the last setup.
  virtual std::string WavesFileName() const = 0;
  virtual std::string BeachMeshName() const = 0;
  virtual void Setup(const std::string& WavesFile, int PointCount, const std::string& BeachMeshFile, int FrameCount,
                     int GridSize, float WaveRange, float WaveBase) = 0;
  virtual void SetDeepVisibility(float value) = 0;
  virtual void SetDeepColor(const TColorRGBA& value) = 0;
  virtual void SetWavesInvSize1(float value) = 0;
  virtual void SetWavesInvSize2(float value) = 0;
  virtual void SetWavesBlend(float value) = 0;
  virtual void SetDisortionX(float value) = 0;
  virtual void SetDisortionY(float value) = 0;
  virtual void SetBeachWavesInvSize(float value) = 0;
  virtual void SetBeachSurgeHeight(float value) = 0;
  virtual void SetBeachHeightWeight(float value) = 0;
  virtual void SetHeightMult(float value) = 0;
};

// What the environment asks of the simple water.
class ISimpleWaterSetup {
public:
  virtual ~ISimpleWaterSetup() = default;
  virtual void Setup(const std::string& WavesFile, int GridSize, int FrameCount, int PointCount, float AnimSpeed,
                     float InvSize, float HeightMult, float WaveRange, float WaveBase) = 0;
};

enum class TWaterKind { Simple, ProjectedGrid };

// The water the environment owns: the surface and the setup side of its kind (exactly one of
// ProjGrid and Simple). The setup sides go before the surface.
struct TNatureWater {
  std::unique_ptr<TWaterBase> Surface;
  std::unique_ptr<IProjGridWaterSetup> ProjGrid;
  std::unique_ptr<ISimpleWaterSetup> Simple;
};

// The simple water when asked for ("Engine.ini" Water/UseSimpleWater), without shader objects,
// or without any render-to-texture path (render textures or framebuffer objects); otherwise the
// projected-grid water.
TWaterKind ChooseWaterKind(const TIniFile& engineIni, const TGLCaps& caps);

// The loaders behind the environment. The environment also keeps the water's view of it
// (WaterSurroundings: sun, fog, cube map, light) up to date.
class INatureServices {
public:
  virtual ~INatureServices() = default;
  // Six faces in the cube map's order: +X, -X, +Y, -Y, -Z, +Z (names as in the file).
  virtual TRefPtr<ITexture> LoadCubeMap(const std::array<std::string, 6>& faces) = 0;
  // The flare atlas: no resizing, no mipmaps, anisotropy 0, compression as given.
  virtual TRefPtr<ITexture> LoadFlareTexture(const std::string& file, bool disableCompression) = 0;
  // A sky model on a node of its own, without a parent.
  virtual std::unique_ptr<ISkyModel> LoadSkyModel(const std::string& file) = 0;
  // A new water of that kind; an empty one (no surface) when the build has none.
  virtual TNatureWater CreateWater(TWaterKind kind) = 0;
  // The ground-collision height field (created when none exists) from the cache file (already
  // a path; empty: no cache), the resolved mesh file, its size and the mesh placement.
  virtual void BuildGround(const std::string& cacheFile, const std::string& meshFile, int size,
                           const TMat4& matrix) = 0;
};

class TNature {
public:
  // Registers itself as Nature(); a second instance is an assertion failure. services is not
  // owned and must outlive the environment.
  explicit TNature(INatureServices& services);
  ~TNature();
  TNature(const TNature&) = delete;
  TNature& operator=(const TNature&) = delete;

  // Creates the water of the kind ChooseWaterKind gives, after putting the sun into light 0.
  void CreateWater(const TIniFile& engineIni, const TGLCaps& caps);
  void CreateWater(TWaterKind kind);
  // Replaces the water (an empty one: none); the new one becomes the current water.
  void SetWater(TNatureWater water);

  // Light 0: diffuse, ambient, specular, position (when a GL context is current).
  void ApplyLight();
  void SetSunDirection(const TVec4& direction);
  void SetSunAmbient(const TColorRGBA& color);
  void SetSunDiffuse(const TColorRGBA& color);
  void SetSunSpecular(const TColorRGBA& color);

  // Releases the cube map, clears the water and the sky model.
  void Clear();

  TSky& Sky() { return *sky_; }
  TLensFlare& LensFlare() { return *lensFlare_; }
  // The water surface, or nullptr.
  TWaterBase* Water() const { return water_.Surface.get(); }
  TNatureWater& WaterSetup() { return water_; }
  INatureServices& Services() { return services_; }

  // Called by SetSunDirection with the new direction: the engine hands it to the shadows.
  std::function<void(const TVec4&)> OnSunDirection;

  TVec4 SunDirection{0, 0, 1, 0};
  TRefPtr<ITexture> SkyCubeMap;
  TColorRGBA FogColor{0, 0, 0, 1};
  TColorRGBA SunAmbient{0, 0, 0, 1};
  TColorRGBA SunDiffuse{1, 1, 1, 1};
  TColorRGBA SunSpecular{0, 0, 0, 1};

private:
  INatureServices& services_;
  std::unique_ptr<TSky> sky_;
  std::unique_ptr<TLensFlare> lensFlare_;
  TNatureWater water_;
};

// The environment of the process, or nullptr.
TNature* Nature();

// The file name of the last BuildNature (as given).
extern std::string NatureFileName;

// Fills the environment from a "Nature" file; ResetFirst clears it first. Errors stop the build
// at that point and what was already applied stays. A sun direction of length 0 raises
// EEngineError naming the file. Needs Nature().
void BuildNature(const std::string& FileName, bool ResetFirst);
