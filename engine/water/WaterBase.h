#pragma once
// TWaterBase: the one water surface of the environment, and its CPU wave model.
//
// It holds the water level and wave amplitude and a set of animated N x N wave height frames
// (values in [0, 1], 0.5 is the level) shared by the GPU renderers and the CPU. Buoyancy,
// cameras, wakes and spray ask it for the wave height and normal at any point:
//
//   TWaterBase* water = CurrentWater();
//   float z = water->Level + water->GetWaveHeight(p, false);   // surface height at p.x, p.y
//   TVec3 n; water->GetWaveNormal(p, n);                        // upward unit normal
//
// Lifecycle: the environment creates the concrete water (projected-grid or simple), registers it
// with SetCurrentWater, and its setup calls Initialize, then LoadWaveFrames; the renderer calls
// Render once per drawn frame, which calls Animate with the frame time. Clear returns it to
// the uninitialised state; setup may run again. The queries need no GL; the wake target is
// made only where a GL context is current.
//
// Lengths in metres, times in seconds; single precision throughout.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/water/WaveCache.h"

class TTextureRenderTarget;

// Edge of the wake image (and of the wake target) in texels; it covers a 100 m square centred on WaterFocusPoint.
inline constexpr int WakeImageSize = 256;
inline constexpr float WakeImageExtent = 100.0f;

// The centre of the wake image's square. Starts at the origin; the viewer writes the craft's
// position into it after every physics step.
extern TVec3 WaterFocusPoint;

class TWaterBase {
public:
  TWaterBase();
  // Frees the base's frames, image and target. Concrete classes release their own GL resources in
  // their destructors (a base destructor cannot reach their Clear). Unregisters itself as the
  // current water.
  virtual ~TWaterBase();
  TWaterBase(const TWaterBase&) = delete;
  TWaterBase& operator=(const TWaterBase&) = delete;

  // Releases the frames, the wake image and target; FrameCount := 0. Overrides release their
  // own resources and then call this.
  virtual void Clear();
  // Draws the surface; implementations call Animate(FrameTime) once per drawn frame.
  virtual void Render(double FrameTime) = 0;
  // The pre-pass that fills the reflection and refraction textures.
  virtual void RenderTextures() = 0;

  // Level := WaveBase, WaveRange, MinLevel/MaxLevel; creates the wake target (256 x 256 RGB8,
  // no depth; only with a current GL context, so the wave model runs without one) and the
  // cleared wake image; PhaseSpeed := (12, 20, 3), DriftSpeed := 0.01. A target that cannot be
  // made raises the render target's error.
  void Initialize(float WaveBase, float WaveRange);

  // Loads the frames from the cache file FileName (an already resolved path), generating it when
  // missing or stale; sets GridSize and FrameCount. Bad sizes raise EEngineError naming the
  // value; on any error the previous frames stay.
  void LoadWaveFrames(const std::string& FileName, int GridSize, int FrameCount, int PointCount);

  // Wave height at Point.x, Point.y (z ignored). Normalized: in the frames' [0, 1] scale
  // (0.5 is the level); otherwise metres relative to Level. A non-finite position, or a water
  // without frames, gives the level. No allocation: called for every buoy sample every step.
  float GetWaveHeight(const TVec3& Point, bool Normalized) const;
  // Upward unit surface normal at Point.x, Point.y from heights 0.2 m either side.
  void GetWaveNormal(const TVec3& Point, TVec3& Normal) const;

  // Advances Drift and the three channel phases by FrameTime seconds. A phase whose whole
  // frame reaches FrameCount keeps only its fraction, so the loop runs on through frame 0.
  void Animate(double FrameTime);

  // The frames around Phase[Channel] (0..2; anything else is an assertion failure) and the
  // weight of the ceiling frame.
  void GetFramePair(int Channel, int& CeilFrame, int& FloorFrame, float& Fraction) const;

  // The red bytes of the wake image, row by row, 3 bytes per texel (empty before Initialize).
  std::vector<uint8_t>& WakeImage() { return WakeImage_; }
  const std::vector<uint8_t>& WakeImage() const { return WakeImage_; }
  // The wake target; null before Initialize, after Clear and without GL.
  TTextureRenderTarget* WakeTarget() const { return WakeTarget_.get(); }

  float WavesBlend = 0.0f;
  float Drift = 0.0f;
  float WavesInvSize1 = 0.0f;
  float WavesInvSize2 = 0.0f;
  float BeachWavesInvSize = 0.0f;
  float WaveRange = 0.0f;
  float MinLevel = 0.0f;
  float MaxLevel = 0.0f;
  float HeightMult = 0.0f;
  float BeachSurgeHeight = 0.0f;
  float BeachHeightWeight = 0.0f;
  float Level = 0.0f;
  int GridSize = 0;
  int FrameCount = 0;
  TWaveFrames Frames;  // FrameCount frames of GridSize^2 floats, index x + y * N
  std::array<float, 3> Phase{0.0f, 0.0f, 0.0f};
  std::array<float, 3> PhaseSpeed{12.0f, 20.0f, 3.0f};
  float DriftSpeed = 0.01f;

private:
  void ClearBase();
  void CreateWakeTarget();
  float WakeTerm(float x, float y) const;

  std::unique_ptr<TTextureRenderTarget> WakeTarget_;
  std::vector<uint8_t> WakeImage_;
};

// The current water, or nullptr. The environment registers the water it owns; tests may set
// their own. Not owned.
TWaterBase* CurrentWater();
void SetCurrentWater(TWaterBase* water);
