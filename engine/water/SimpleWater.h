#pragma once
// TSimpleWater: the fallback sea for drivers without GLSL or render targets, or when
// [Water] UseSimpleWater asks for it. One flat quad at the level around the camera, an ARB
// program pair, two blended normal maps made on the CPU from the wave frames, and a reflection
// texture (sky included). Its CPU queries are the base's, with the flatter values it is given.
// Main (GL) thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/AsmShader.h"
#include "engine/water/WaterBase.h"
#include "engine/water/WaterTextures.h"

class TSimpleWater : public TWaterBase {
public:
  TSimpleWater() = default;
  ~TSimpleWater() override;

  // Setup on a set-up water clears it first; a failing setup leaves it cleared.
  void Setup(const std::string& WavesFile, int GridSizeValue, int FrameCountValue, int PointCount, float AnimSpeed,
             float InvSize, float HeightMultValue, float WaveRangeValue, float WaveBase);

  void Clear() override;
  void Render(double FrameTime) override;
  void RenderTextures() override;

  bool Initialized() const { return initialized_; }
  // The quad is rebuilt when the camera's far distance grows past the one it was built for.
  static bool QuadNeedsRebuild(bool built, float builtHalfSize, float farDistance) {
    return !built || farDistance > builtHalfSize;
  }

  TWaterTextures Textures;
  int NormalMapCount = 0;
  std::vector<unsigned> NormalMaps;
  std::unique_ptr<TAsmShader> WaterShader;
  float NormalMapPhase = 0.0f;
  float NormalMapSpeed = 0.0f;
  unsigned QuadList = 0;
  float QuadHalfSize = 0.0f;
  bool QuadBuilt = false;

private:
  void SetupSteps(const std::string& wavesFile, int gridSize, int frameCount, int pointCount, float animSpeed,
                  float invSize, float heightMult, float waveRange, float waveBase);
  void CreateNormalMaps();
  void BuildQuad(float halfSize);

  bool initialized_ = false;
};
