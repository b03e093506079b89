#pragma once
// What the tuning windows edit, as plain interfaces: the lighting window (DevelWindow.h) the
// sun's colours and the fog colour, the water window (WaterTuning.h) the projected-grid water's
// tuning values. The engine adapters below work on the running environment; tests hand the
// windows fakes. Both name the "Nature" file that Reset and Save use: the one the environment
// builder built last.
//
// Colours are RGBA floats 0..1. Main thread only.
#include <string>

#include "engine/math/Math.h"

// The four colours of the lighting window, in the window's row order.
enum class TTunedColor { Ambient, Diffuse, Specular, Fog };
inline constexpr int kTunedColorCount = 4;

class INatureTuning {
public:
  virtual ~INatureTuning() = default;
  virtual TColorRGBA Color(TTunedColor which) const = 0;
  // The sun's colours go through the environment's setters, which apply the light; the fog
  // colour is stored and used from the next frame.
  virtual void SetColor(TTunedColor which, const TColorRGBA& color) = 0;
  virtual std::string NatureFile() const = 0;
};

// The water window's values other than the deep colour, in the window's row order.
enum class TWaterValue {
  DeepVisibility,
  Waves0AnimSpeed,
  Waves1AnimSpeed,
  WavesBaseAnimSpeed,
  WavesInvSize1,
  WavesInvSize2,
  WavesBlend,
  DisortionX,
  DisortionY,
  HeightMult,
  BeachWavesInvSize,
  BeachSurgeHeight,
  BeachHeightWeight,
};
inline constexpr int kWaterValueCount = 13;

class IWaterTuning {
public:
  virtual ~IWaterTuning() = default;
  virtual float Value(TWaterValue which) const = 0;
  // The field, or the water's setter where it has one (which also sets the shader uniform).
  virtual void SetValue(TWaterValue which, float value) = 0;
  virtual TColorRGBA DeepColor() const = 0;
  virtual void SetDeepColor(const TColorRGBA& color) = 0;
  virtual std::string NatureFile() const = 0;
};

// On Nature(); without an environment every call raises EEngineError.
class TEngineNatureTuning : public INatureTuning {
public:
  TColorRGBA Color(TTunedColor which) const override;
  void SetColor(TTunedColor which, const TColorRGBA& color) override;
  std::string NatureFile() const override;
};

// On the environment's projected-grid water; without one every call raises EEngineError.
class TEngineWaterTuning : public IWaterTuning {
public:
  float Value(TWaterValue which) const override;
  void SetValue(TWaterValue which, float value) override;
  TColorRGBA DeepColor() const override;
  void SetDeepColor(const TColorRGBA& color) override;
  std::string NatureFile() const override;
};

// Whether the running environment's water is projected-grid water (the water window's only
// kind).
bool HasProjectedGridWater();
