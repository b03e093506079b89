#include "engine/water/WaterBase.h"

#include <SDL.h>

#include <cmath>

#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/CameraLifter.h"
#include "engine/water/GroundHeight.h"
#include "platform/Assert.h"

TVec3 WaterFocusPoint{0.0f, 0.0f, 0.0f};

namespace {

TWaterBase* currentWater = nullptr;

// Index of an integer-valued finite coordinate on a ring of n texels or frames: the remainder
// keeps the dividend's sign and a negative one gets n added. Beyond the 64-bit range fmod,
// which is exact, stands in for the integer remainder, so no conversion ever overflows.
inline int WrapIndex(double whole, int n) {
  int i;
  if (std::fabs(whole) < 4.0e18) {
    // The common case, in integers (fmod is several times slower).
    i = static_cast<int>(static_cast<int64_t>(whole) % n);
  } else {
    i = static_cast<int>(std::fmod(whole, static_cast<double>(n)));
  }
  if (i < 0) i += n;
  return i;
}

// The texel of a scaled coordinate: round half to even, then wrap. t must be finite.
inline int WrapTexel(double t, int n) { return WrapIndex(std::nearbyint(t), n); }

// A phase as the query uses it: a NaN or infinite phase (set from outside) counts as 0.
inline double SafePhase(float phase) { return std::isfinite(phase) ? static_cast<double>(phase) : 0.0; }

}  // namespace

namespace {
// What the cameras keep above: the current water's highest wave. Installed with the first
// current water, so the chase camera of every program sees the same surface; a level that
// someone else installed is left alone.
class TCurrentWaterLevel : public IWaterLevel {
public:
  float MaxLevel() const override { return currentWater ? currentWater->MaxLevel : 0.0f; }
};
TCurrentWaterLevel currentWaterLevel;
}  // namespace

TWaterBase* CurrentWater() { return currentWater; }

void SetCurrentWater(TWaterBase* water) {
  currentWater = water;
  if (water && !GetCameraWaterLevel()) SetCameraWaterLevel(&currentWaterLevel);
  if (!water && GetCameraWaterLevel() == &currentWaterLevel) SetCameraWaterLevel(nullptr);
}

TWaterBase::TWaterBase() = default;

TWaterBase::~TWaterBase() {
  ClearBase();
  if (currentWater == this) SetCurrentWater(nullptr);
}

void TWaterBase::Clear() { ClearBase(); }

void TWaterBase::ClearBase() {
  WakeTarget_.reset();
  WakeImage_.clear();
  WakeImage_.shrink_to_fit();
  Frames.clear();
  FrameCount = 0;
}

void TWaterBase::Initialize(float WaveBase, float WaveRangeValue) {
  Level = WaveBase;
  WaveRange = WaveRangeValue;
  MinLevel = Level - WaveRange;
  MaxLevel = Level + WaveRange;
  CreateWakeTarget();
  WakeImage_.assign(static_cast<size_t>(WakeImageSize) * WakeImageSize * 3, 0);
  PhaseSpeed = {12.0f, 20.0f, 3.0f};
  DriftSpeed = 0.01f;
}

void TWaterBase::CreateWakeTarget() {
  WakeTarget_.reset();
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  WakeTarget_ = std::make_unique<TTextureRenderTarget>(WakeImageSize, WakeImageSize, false, rtfRGB8, false, true);
}

void TWaterBase::LoadWaveFrames(const std::string& FileName, int GridSizeValue, int FrameCountValue,
                                int PointCount) {
  CheckWaveCacheSizes(FrameCountValue, GridSizeValue, PointCount, "TWaterBase.LoadWaveFrames");
  TWaveFrames frames = LoadWaveCache(FileName, FrameCountValue, GridSizeValue, PointCount);
  Frames = std::move(frames);
  GridSize = GridSizeValue;
  FrameCount = FrameCountValue;
}

float TWaterBase::WakeTerm(float x, float y) const {
  if (WakeImage_.empty()) return 0.0f;
  const double half = WakeImageExtent / 2.0;
  const double cv = WakeImageSize * (static_cast<double>(x) - (WaterFocusPoint.x - half)) / WakeImageExtent;
  const double rv = WakeImageSize * (static_cast<double>(y) - (WaterFocusPoint.y - half)) / WakeImageExtent;
  // Ceil(v) lies in 0..255 exactly when -1 < v <= 255; NaN fails both tests.
  if (!(cv > -1.0 && cv <= WakeImageSize - 1) || !(rv > -1.0 && rv <= WakeImageSize - 1)) return 0.0f;
  const int c = static_cast<int>(std::ceil(cv));
  const int r = static_cast<int>(std::ceil(rv));
  return WakeImage_[static_cast<size_t>(c + r * WakeImageSize) * 3] / 255.0f;
}

float TWaterBase::GetWaveHeight(const TVec3& Point, bool Normalized) const {
  const float levelValue = Normalized ? 0.5f : 0.0f;
  const float x = Point.x, y = Point.y;
  if (!std::isfinite(x) || !std::isfinite(y)) return levelValue;
  if (FrameCount < 1 || GridSize < 1 || Frames.size() < static_cast<size_t>(FrameCount)) return levelValue;
  const int n = GridSize;

  // First wave layer, nearest texel of two frames blended by the phase fraction.
  const double tx = (static_cast<double>(x) * WavesInvSize1 + Drift) * n;
  const double ty = (static_cast<double>(y) * WavesInvSize1 + Drift) * n;
  if (!std::isfinite(tx) || !std::isfinite(ty)) return levelValue;
  const size_t texel = static_cast<size_t>(WrapTexel(tx, n) + WrapTexel(ty, n) * n);
  const double phase = SafePhase(Phase[0]);
  const double whole = std::floor(phase);
  const float fraction = static_cast<float>(phase - whole);
  const float hF = Frames[static_cast<size_t>(WrapIndex(whole, FrameCount))][texel];
  const float hC = Frames[static_cast<size_t>(WrapIndex(std::ceil(phase), FrameCount))][texel];
  const float h = hF + (hC - hF) * fraction;
  float d = (h * (1.0f - WavesBlend) - 0.5f) * HeightMult + 0.5f;

  // Beach waves fade in over the band of ground depth BeachSurgeHeight below 0.
  if (BeachSurgeHeight != 0.0f) {
    if (const IGroundHeight* ground = GroundHeightSource()) {
      const float g = ground->GetGroundHeight(x, y);
      const double bx = static_cast<double>(x) * BeachWavesInvSize * n;
      const double by = static_cast<double>(y) * BeachWavesInvSize * n;
      if (std::isfinite(g) && !(g <= -BeachSurgeHeight) && std::isfinite(bx) && std::isfinite(by)) {
        const float e = FloatClamp((g + BeachSurgeHeight) / BeachSurgeHeight, 0.0f, 1.0f);
        const size_t beachTexel = static_cast<size_t>(WrapTexel(bx, n) + WrapTexel(by, n) * n);
        const int beachFrame = WrapIndex(std::floor(SafePhase(Phase[2])), FrameCount);
        const float s = Frames[static_cast<size_t>(beachFrame)][beachTexel];
        const float r = s + (e - s) * BeachHeightWeight;
        d = d + (r - d) * e;
      }
    }
  }

  float result = d + WakeTerm(x, y);
  if (!Normalized) result = (result - 0.5f) * WaveRange * 2.0f;
  return result;
}

void TWaterBase::GetWaveNormal(const TVec3& Point, TVec3& Normal) const {
  const float step = 0.2f;
  TVec3 minusX{Point.x - step, Point.y, 0.0f}, plusX{Point.x + step, Point.y, 0.0f};
  TVec3 minusY{Point.x, Point.y - step, 0.0f}, plusY{Point.x, Point.y + step, 0.0f};
  minusX.z = GetWaveHeight(minusX, false);
  plusX.z = GetWaveHeight(plusX, false);
  minusY.z = GetWaveHeight(minusY, false);
  plusY.z = GetWaveHeight(plusY, false);
  const TVec3 n = Vec3Cross(Vec3Sub(minusX, plusX), Vec3Sub(minusY, plusY));
  const float length = Vec3Length(n);
  // Far from the origin x +- 0.2 rounds back to x and the cross product vanishes; a
  // non-finite position does the same. Both mean "no slope we can measure": straight up.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    Normal = Vec3ZAxis;
    return;
  }
  Normal = {n.x / length, n.y / length, n.z / length};
}

void TWaterBase::Animate(double FrameTime) {
  // A non-finite step would make every later query meaningless; it advances nothing.
  if (!std::isfinite(FrameTime)) return;
  Drift = static_cast<float>(Drift + FrameTime * DriftSpeed);
  for (size_t i = 0; i < Phase.size(); ++i) {
    // The phase is stored in single precision first; the wrap takes the fraction of that value.
    float phase = static_cast<float>(Phase[i] + FrameTime * PhaseSpeed[i]);
    if (!std::isfinite(phase)) {
      phase = 0.0f;
    } else if (std::floor(phase) >= FrameCount) {
      // Keep only the fraction (not phase - FrameCount): the loop runs on through frame 0.
      phase = FracSingle(phase);
    } else if (phase < 0.0f && FrameCount >= 1) {
      // Running backwards (a negative speed or step): wrap into [0, FrameCount) so the
      // phase stays small and the frame index non-negative.
      phase = static_cast<float>(phase - FrameCount * std::floor(static_cast<double>(phase) / FrameCount));
      if (phase >= static_cast<float>(FrameCount)) phase = 0.0f;
    }
    Phase[i] = phase;
  }
}

void TWaterBase::GetFramePair(int Channel, int& CeilFrame, int& FloorFrame, float& Fraction) const {
  ENGINE_ASSERT(Channel >= 0 && Channel <= 2);
  const double phase = SafePhase(Phase[static_cast<size_t>(Channel)]);
  const double whole = std::floor(phase);
  Fraction = static_cast<float>(phase - whole);
  if (FrameCount < 1) {
    CeilFrame = FloorFrame = 0;
    return;
  }
  CeilFrame = WrapIndex(std::ceil(phase), FrameCount);
  FloorFrame = WrapIndex(whole, FrameCount);
}
