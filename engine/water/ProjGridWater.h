#pragma once
// TProjGridWater: the GPU sea. Every frame a projector derived from the engine camera stretches
// a screen-space grid over the part of the view that can hold water (UpdateProjector); the GPU
// renders from the wave frames a wave height map with wakes and beach waves blended in (the
// wakes drawn first into a map of their own, where overlapping bands keep the larger), derives
// a normal map, renders per-vertex heights for displacement (read back to the vertex colours
// where vertex programs cannot sample textures) and draws the surface with reflection,
// refraction, sky, Fresnel ramp and foam.
//
//   TProjGridWater water(&engineIni);
//   water.Setup(wavesFile, points, "Beach.kvb", frames, gridSize, waveRange, level);
//   water.RenderTextures();   // scene draw, before the shadows
//   water.Render(frameTime);  // scene draw, after the sky
//
// Shader files are looked up as "water\<name>" through the search paths (also under the
// "shaders" folder); "Fresnel.tga" and "TrailFoam.tga" through the search paths. Setup on a
// set-up water clears it first; a setup that fails half-way leaves the water cleared.
// Main (GL) thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"
#include "engine/water/WaterBase.h"
#include "engine/water/WaterMath.h"
#include "engine/water/WaterTextures.h"

class TCamera;
class TGameCamera;
class TIniFile;
class TRenderableMesh;

// A grid in GL buffers: four floats a vertex, a 32-bit triangle strip.
struct TWaterGrid {
  unsigned VertexBuffer = 0, IndexBuffer = 0;
  int SizeX = 0, SizeY = 0, IndexCount = 0;
  void Create(int sizeX, int sizeY, bool dynamic);
  void Free();
  ~TWaterGrid() { Free(); }
};

// The file a water asset name stands for: the search paths first, then below "shaders";
// without file services the name as given. "File not found: <name>" when there is none.
std::string ResolveWaterFile(const std::string& name);

// Anisotropy on the bound 2D texture, only where the limits know a maximum (a texture manager
// that was never initialised knows none, and GL refuses a value below 1).
void ApplyWaterAnisotropy(int anisotropy, const struct TTextureLimits& limits);

class TProjGridWater : public TWaterBase {
public:
  // engineIni: where the [ProjGridWater] keys are read at setup (null: the defaults).
  explicit TProjGridWater(const TIniFile* engineIni = nullptr);
  ~TProjGridWater() override;

  void Setup(const std::string& WavesFile, int PointCount, const std::string& BeachMeshFile, int FrameCount,
             int GridSizeValue, float WaveRangeValue, float WaveBase);

  void SetDisortionX(float value);
  void SetDisortionY(float value);
  void SetWavesInvSize1(float value);
  void SetWavesInvSize2(float value);
  void SetWavesBlend(float value);
  void SetHeightMult(float value);
  void SetBeachSurgeHeight(float value);
  void SetBeachHeightWeight(float value);
  void SetBeachWavesInvSize(float value);
  void SetDeepColor(const TColorRGBA& color);

  // The engine maps "envcaustic" and "envwaterheightmap" on the active unit.
  void BindWaveHeightMap();
  void BindScreenHeightMap();
  void UnbindScreenHeightMap();
  void GetWaterTexMatrix(TMat4& m) const { m = Textures.WaterTexMatrix; }

  void Clear() override;
  void Render(double FrameTime) override;
  void RenderTextures() override;

  bool Initialized() const { return initialized_; }
  // The last projector update (tests, the debug views).
  const TProjectorResult& Projector() const { return projector_; }
  bool VertexTexturesAvailable() const { return vertexTexturesAvailable_; }
  const TProjGridSettings& Settings() const { return settings_; }
  // Frames drawn and skipped since setup (the water out of view skips and stands still).
  int DrawnFrames() const { return drawnFrames_; }

  // ---- Projector camera ---------------------------------------------------------------------
  // The water's own camera, in no scene. It takes the view's place and lens every frame; while
  // held (the viewer flies it with Ctrl) it stays where it was put, the grid is projected from
  // it instead of from the view, and its frustum (green) and the projector's (red) are drawn
  // into the view as lines, so the projection can be looked at from outside.
  TGameCamera& ProjectorCamera() const { return *projectorCamera_; }
  void SetProjectorHeld(bool held) { projectorHeld_ = held; }
  bool ProjectorHeld() const { return projectorHeld_; }
  // The camera the grid is projected from this frame: the held projector camera, else the
  // view (the projector camera then follows it).
  const TCamera& ProjectorSource(const TCamera& view);
  // The projector camera takes the view's matrix and lens, lifted to at least the highest wave
  // plus its near distance and 0.1.
  void FollowView(const TCamera& view);

  // The grid the normal-map pass draws: the fine one, as the surface does, so the map's normals
  // and foam are interpolated over the same triangles the main draw lays them on. Off draws the
  // half grid (a quarter of the vertices, the same map but for rounding), kept so a test can
  // compare the two.
  bool NormalMapOnFineGrid = true;

  std::string WavesFileName;
  std::string BeachMeshName;
  int WaterTriangles = 0;
  TWaterTextures Textures;
  TColorRGBA DeepColor{0.0f, 0.12f, 0.16f, 1.0f};
  float DeepVisibility = 8.0f;
  float DisortionX = 0.2f, DisortionY = 0.2f;
  TVec3 n00, n10, n11, n01, f00, f10, f11, f01;
  TMat4 ProjectorMatrix = Mat4Identity;
  TMat4 ViewNoRoll = Mat4Identity;

  std::unique_ptr<TShaderProgramObject> ScreenWavesProgram, NormalMapGenProgram, WavesProgram, WavesNMapProgram,
      WaterProgram, BeachProgram, WakeMapProgram;
  std::unique_ptr<TTextureRenderTarget> VertexHeightTarget, WaveHeightTarget, ScreenHeightTarget, NormalMapTarget;
  // The wakes of this frame in the wave height map's layout: churn (red) and foam (green), the
  // larger where bands overlap; added to the wave height map and the vertex heights.
  std::unique_ptr<TTextureRenderTarget> WakeMapTarget;

private:
  void SetupSteps(const std::string& wavesFile, int pointCount, const std::string& beachMeshFile, int frameCount,
                  int gridSize, float waveRange, float waveBase);
  void SetProgramUniform(TShaderProgramObject* program, const char* name, float value);
  void SetCornerUniforms(TShaderProgramObject& program);
  void SetWaveFrames(TShaderProgramObject& program);
  void DrawHalfGrid();
  void DrawFineGrid();
  void DrawBeach(float rangeCorrection);
  // Adds the wake map to the target being drawn: through the current matrices, or onGridTexels
  // with the fine grid's vertices on texel centres (the vertex heights).
  void AddWakeMap(bool onGridTexels, float rangeCorrection, const TMat4& camAlignedProj);
  void CreateWaveTextures(int anisotropy);
  void CreateFresnelTexture();
  void ReadBackVertexHeights();
  void MainDraw(const TCamera& camera, const TMat4& sourceProjection);
  void DrawProjectorFrustums(const TCamera& source);

  const TIniFile* engineIni_;
  TProjGridSettings settings_;
  bool initialized_ = false;
  bool vertexTexturesAvailable_ = false;
  TProjectorResult projector_;
  TWaterGrid halfGrid_, fineGrid_;
  std::vector<uint8_t> cpuHeights_;
  std::vector<unsigned> frameTextures_;
  unsigned fresnelTexture_ = 0;
  TRefPtr<ITexture> foamTexture_;
  TRenderableMesh* beachMesh_ = nullptr;
  int drawnFrames_ = 0;
  std::unique_ptr<TGameCamera> projectorCamera_;
  bool projectorHeld_ = false;
};
