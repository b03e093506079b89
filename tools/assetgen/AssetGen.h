#pragma once
// Shared by the generator's modules: where the assets go and how they are written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TAssetOutput {
public:
  // root: the program folder; assets go below its "data" folder.
  explicit TAssetOutput(std::string root) : root_(std::move(root)) {}
  // Writes data/<relative>, making folders as needed. Raises std::runtime_error on failure.
  void Write(const std::string& relative, std::string_view bytes) const;
  // The data-relative names written so far, in order.
  const std::vector<std::string>& Written() const { return written_; }

private:
  std::string root_;
  mutable std::vector<std::string> written_;
};

// A colour channel in [0, 1] as a texel byte, rounded; out-of-range values clamp.
inline uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The modules, one call each from GenerateAll.
void GenerateSounds(const TAssetOutput& out);
void GenerateTextures(const TAssetOutput& out);
void GenerateModels(const TAssetOutput& out);
void GeneratePhysics(const TAssetOutput& out);
void GenerateScene(const TAssetOutput& out);
void GenerateFlare(const TAssetOutput& out);
void GenerateFonts(const TAssetOutput& out);
void GenerateWater(const TAssetOutput& out);
void GenerateWakeTextures(const TAssetOutput& out);
void GenerateUiAssets(const TAssetOutput& out);
// The prop library's models: ramp, barrel, crate, ball, boat icon, course marker (Props.cpp).
void GenerateProps(const TAssetOutput& out);

// One atlas font: the characters of a system face (a fontconfig pattern) at pixelSize, in cells
// of cellWidth x cellHeight texels, written as <file>.tga and its "BitmapFont" description
// <file>.xml; designScale: design units per texel.
struct TFontBake {
  std::string file;
  std::string face;
  int pixelSize;
  int cellWidth, cellHeight;
  int atlasWidth, atlasHeight;
  float designScale;
  std::string charSet;
};
void BakeBitmapFont(const TAssetOutput& out, const TFontBake& bake);

// Every asset of the program folder, module after module.
void GenerateAll(const TAssetOutput& out);

// The island venue's "Scene" file, data-relative, and its text.
inline constexpr const char* kIslandSceneFile = "scenes/island/island_scene.xml";
std::string IslandSceneText();

// How far above the dock's deck the camera lifter over the dock puts a chase camera.
inline constexpr float kDockLifterClearance = 1.5f;

// The day times' skies, each with its own dome model and textures: noon keeps the plain names
// ("textures/sky/sky_dome.tga", "models/sky/skydome.sob"), the others carry their name
// ("textures/sky/sky_evening_dome.tga", "models/sky/skydome_evening.sob").
inline constexpr const char* kSkyNames[] = {"noon", "morning", "evening"};
// The texture name before the part: "sky_" or "sky_evening_".
inline std::string SkyTextureStem(size_t sky) { return sky == 0 ? "sky_" : std::string("sky_") + kSkyNames[sky] + "_"; }

// The lens-flare atlas (4 x 4 frames of 64 x 64 texels), data-relative, and its TGA bytes.
inline constexpr const char* kFlareAtlasFile = "textures/sky/flare.tga";
std::string FlareAtlasTga();
// The wake band's foam and the spray's droplet strip, data-relative, and their bytes.
inline constexpr const char* kTrailTextureFile = "trail.tga";
inline constexpr const char* kWaterParticleTextureFile = "WaterParticle.tga";
// Soft droplet edges: uncompressed, and frames that do not bleed into each other.
inline constexpr const char* kWaterParticleMetadataFile = "WaterParticle.metadata";
inline constexpr const char* kWaterParticleMetadata = "disablecompression = 1\nwrap_s = clamp_to_edge\nwrap_t = clamp_to_edge\n";
std::string MakeTrailTga();
std::string MakeWaterParticleTga();
