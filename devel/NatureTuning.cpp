/*
 * Connects the tuning interfaces to the running environment. Each call looks up Nature() again, so
 * nothing is cached between calls, and a missing environment is reported by the call that needs it
 * rather than when the adapter is made. The colour and value calls switch on the enum to pick one
 * field of TNature or of the projected-grid water. Reads return the field; writes use the owner's
 * setter where one exists. The water is found by a dynamic_cast of the environment's water, so
 * water of any other kind counts as none.
 */
#include "devel/NatureTuning.h"

#include "engine/environment/Nature.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterSurroundings.h"
#include "platform/Exception.h"

namespace {

// Throws instead of returning null, so the colour methods below need no null checks of their own.
TNature& RunningNature() {
  TNature* nature = Nature();
  if (!nature) throw EEngineError("Tuning: no environment");
  return *nature;
}

// Returns null both when no environment runs and when its water is of another kind;
// HasProjectedGridWater depends on this lookup not throwing.
TProjGridWater* TunedGridWater() {
  TNature* nature = Nature();
  return nature ? dynamic_cast<TProjGridWater*>(nature->Water()) : nullptr;
}

TProjGridWater& RunningGridWater() {
  TProjGridWater* water = TunedGridWater();
  if (!water) throw EEngineError("Tuning: the water is not projected-grid water");
  return *water;
}

}  // namespace

TColorRGBA TEngineNatureTuning::Color(TTunedColor which) const {
  const TNature& n = RunningNature();
  switch (which) {
    case TTunedColor::Ambient: return n.SunAmbient;
    case TTunedColor::Diffuse: return n.SunDiffuse;
    case TTunedColor::Specular: return n.SunSpecular;
    case TTunedColor::Fog: return n.FogColor;
  }
  // Reached only for a value outside the four enumerators, such as an integer cast to the enum; it
  // gives a default-constructed colour.
  return {};
}

void TEngineNatureTuning::SetColor(TTunedColor which, const TColorRGBA& color) {
  TNature& n = RunningNature();
  switch (which) {
    case TTunedColor::Ambient: n.SetSunAmbient(color); break;
    case TTunedColor::Diffuse: n.SetSunDiffuse(color); break;
    case TTunedColor::Specular: n.SetSunSpecular(color); break;
    case TTunedColor::Fog:
      // The water's shader takes the fog from its own copy, filled when the file was built.
      n.FogColor = color;
      // Without this second write, the water would keep using the fog colour it was given when the
      // file was built.
      WaterSurroundings().FogColor = color;
      break;
  }
}

// The name is read on each call, so it follows the file the builder built last.
std::string TEngineNatureTuning::NatureFile() const { return NatureFileName; }

float TEngineWaterTuning::Value(TWaterValue which) const {
  const TProjGridWater& w = RunningGridWater();
  switch (which) {
    case TWaterValue::DeepVisibility: return w.DeepVisibility;
    case TWaterValue::Waves0AnimSpeed: return w.PhaseSpeed[0];
    case TWaterValue::Waves1AnimSpeed: return w.PhaseSpeed[1];
    // WavesBaseAnimSpeed is stored in the water's DriftSpeed; the window's name and the field's
    // name differ.
    case TWaterValue::WavesBaseAnimSpeed: return w.DriftSpeed;
    case TWaterValue::WavesInvSize1: return w.WavesInvSize1;
    case TWaterValue::WavesInvSize2: return w.WavesInvSize2;
    case TWaterValue::WavesBlend: return w.WavesBlend;
    case TWaterValue::DisortionX: return w.DisortionX;
    case TWaterValue::DisortionY: return w.DisortionY;
    case TWaterValue::HeightMult: return w.HeightMult;
    case TWaterValue::BeachWavesInvSize: return w.BeachWavesInvSize;
    case TWaterValue::BeachSurgeHeight: return w.BeachSurgeHeight;
    case TWaterValue::BeachHeightWeight: return w.BeachHeightWeight;
  }
  // The same fallback as for colours: a value outside the enum reads as 0.
  return 0.0f;
}

void TEngineWaterTuning::SetValue(TWaterValue which, float value) {
  TProjGridWater& w = RunningGridWater();
  switch (which) {
    // DeepVisibility and the three speeds are assigned directly to fields; from WavesInvSize1 on,
    // the water's setters are called instead.
    case TWaterValue::DeepVisibility: w.DeepVisibility = value; break;
    case TWaterValue::Waves0AnimSpeed: w.PhaseSpeed[0] = value; break;
    case TWaterValue::Waves1AnimSpeed: w.PhaseSpeed[1] = value; break;
    case TWaterValue::WavesBaseAnimSpeed: w.DriftSpeed = value; break;
    case TWaterValue::WavesInvSize1: w.SetWavesInvSize1(value); break;
    case TWaterValue::WavesInvSize2: w.SetWavesInvSize2(value); break;
    case TWaterValue::WavesBlend: w.SetWavesBlend(value); break;
    case TWaterValue::DisortionX: w.SetDisortionX(value); break;
    case TWaterValue::DisortionY: w.SetDisortionY(value); break;
    case TWaterValue::HeightMult: w.SetHeightMult(value); break;
    case TWaterValue::BeachWavesInvSize: w.SetBeachWavesInvSize(value); break;
    case TWaterValue::BeachSurgeHeight: w.SetBeachSurgeHeight(value); break;
    case TWaterValue::BeachHeightWeight: w.SetBeachHeightWeight(value); break;
  }
}

TColorRGBA TEngineWaterTuning::DeepColor() const { return RunningGridWater().DeepColor; }

// As with the values, the deep colour is read from the field but written through the setter.
void TEngineWaterTuning::SetDeepColor(const TColorRGBA& color) { RunningGridWater().SetDeepColor(color); }

std::string TEngineWaterTuning::NatureFile() const { return NatureFileName; }

// Never throws: it is false both without an environment and with water of another kind.
bool HasProjectedGridWater() { return TunedGridWater() != nullptr; }
