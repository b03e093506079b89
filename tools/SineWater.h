#pragma once
// A water surface of one long-crested sine wave, for the boat simulator, the buoyancy tests and
// the benchmarks. It is a real TWaterBase: one wave frame holds a sine across the tile, so
// the height and normal queries run the engine's own sampling (nearest texel). Needs no GL.
//
//   TSineWater water(0.0f, 0.5f, 20.0f);   // level 0, 0.5 m amplitude, 20 m wavelength
//   SetCurrentWater(&water);
#include <cmath>
#include <vector>

#include "engine/water/WaterBase.h"

class TSineWater : public TWaterBase {
public:
  // Amplitude in metres (0 gives flat water), Wavelength in metres along world x (the crests
  // run along y), Grid texels per wavelength.
  TSineWater(float Level, float Amplitude, float Wavelength, int Grid = 256) {
    Initialize(Level, Amplitude);
    WavesInvSize1 = 1.0f / Wavelength;
    HeightMult = 1.0f;
    GridSize = Grid;
    FrameCount = 1;
    std::vector<float> frame(size_t(Grid) * size_t(Grid));
    for (int y = 0; y < Grid; ++y) {
      for (int x = 0; x < Grid; ++x) {
        frame[size_t(x) + size_t(y) * size_t(Grid)] =
            0.5f + 0.5f * float(std::sin(2.0 * 3.14159265358979323846 * x / Grid));
      }
    }
    Frames.assign(1, std::move(frame));
  }
  ~TSineWater() override {
    if (CurrentWater() == this) SetCurrentWater(nullptr);
  }
  void Render(double FrameTime) override { Animate(FrameTime); }
  void RenderTextures() override {}
};
