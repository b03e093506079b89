// The tuning windows' adapters on a real environment (stand-in loaders) and a projected-grid
// water without GL: each value reaches its field or setter.
#include <gtest/gtest.h>

#include "devel/NatureTuning.h"
#include "engine/environment/NatureServices.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterSurroundings.h"
#include "platform/Exception.h"
#include "tests/engine/nature/NatureTestSupport.h"

namespace {

// With no TNature alive, both adapters raise EEngineError on every read and write tried here, and
// no projected-grid water is reported.
TEST(EngineTuning, WithoutAnEnvironmentEveryCallRaises) {
  TEngineNatureTuning nature;
  TEngineWaterTuning water;
  EXPECT_THROW(nature.Color(TTunedColor::Fog), EEngineError);
  EXPECT_THROW(nature.SetColor(TTunedColor::Ambient, {}), EEngineError);
  EXPECT_THROW(water.Value(TWaterValue::HeightMult), EEngineError);
  EXPECT_THROW(water.SetDeepColor({}), EEngineError);
  EXPECT_FALSE(HasProjectedGridWater());
}

TEST(EngineTuning, ColoursReachTheSunSettersAndTheFog) {
  TFakeNatureServices services;
  TNature env(services);
  TEngineNatureTuning tuning;
  const TColorRGBA a{0.1f, 0.2f, 0.3f, 1}, d{0.4f, 0.5f, 0.6f, 1}, s{0.7f, 0.8f, 0.9f, 1}, f{0.25f, 0.5f, 0.75f, 1};
  tuning.SetColor(TTunedColor::Ambient, a);
  tuning.SetColor(TTunedColor::Diffuse, d);
  tuning.SetColor(TTunedColor::Specular, s);
  tuning.SetColor(TTunedColor::Fog, f);
  EXPECT_EQ(env.SunAmbient, a);
  EXPECT_EQ(env.SunDiffuse, d);
  EXPECT_EQ(env.SunSpecular, s);
  // Each colour is compared as a whole TColorRGBA, so alpha travels through the setters unchanged.
  EXPECT_EQ(env.FogColor, f);
  // The water's shader takes the fog from its copy: it follows at once.
  EXPECT_EQ(WaterSurroundings().FogColor, f);
  EXPECT_EQ(tuning.Color(TTunedColor::Specular), s);
  EXPECT_EQ(tuning.Color(TTunedColor::Fog), f);
  // NatureFile reports the global NatureFileName as it stands at the call, and it is cleared
  // afterwards so later tests start with no file set.
  NatureFileName = "daytimes/noon/Nature.xml";
  EXPECT_EQ(tuning.NatureFile(), NatureFileName);
  NatureFileName.clear();
}

TEST(EngineTuning, WaterValuesReachTheProjectedGridWater) {
  TFakeNatureServices services;
  TNature env(services);
  TEngineWaterTuning tuning;
  EXPECT_FALSE(HasProjectedGridWater());  // the stand-in loaders make a plain water
  env.CreateWater(TWaterKind::ProjectedGrid);
  EXPECT_FALSE(HasProjectedGridWater());
  EXPECT_THROW(tuning.Value(TWaterValue::DeepVisibility), EEngineError);

  // Installing a TProjGridWater directly gives the adapter a water it accepts, and the
  // dynamic_cast gives the test its fields to compare against.
  env.SetWater(MakeNatureWater(std::make_unique<TProjGridWater>()));
  ASSERT_TRUE(HasProjectedGridWater());
  auto& w = *dynamic_cast<TProjGridWater*>(env.Water());
  const struct {
    TWaterValue value;
    const float* field;
  } cases[] = {
      {TWaterValue::DeepVisibility, &w.DeepVisibility},   {TWaterValue::Waves0AnimSpeed, &w.PhaseSpeed[0]},
      {TWaterValue::Waves1AnimSpeed, &w.PhaseSpeed[1]},   {TWaterValue::WavesBaseAnimSpeed, &w.DriftSpeed},
      {TWaterValue::WavesInvSize1, &w.WavesInvSize1},     {TWaterValue::WavesInvSize2, &w.WavesInvSize2},
      {TWaterValue::WavesBlend, &w.WavesBlend},           {TWaterValue::DisortionX, &w.DisortionX},
      {TWaterValue::DisortionY, &w.DisortionY},           {TWaterValue::HeightMult, &w.HeightMult},
      {TWaterValue::BeachWavesInvSize, &w.BeachWavesInvSize}, {TWaterValue::BeachSurgeHeight, &w.BeachSurgeHeight},
      {TWaterValue::BeachHeightWeight, &w.BeachHeightWeight},
  };
  // The table needs one entry per water value; a value added without a row here fails this
  // assertion.
  ASSERT_EQ(std::size(cases), size_t(kWaterValueCount));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each value is distinct, 100 plus its index (100 to 112 for the thirteen rows), so the second
    // loop catches a setter that writes a neighbouring field.
    const float v = 100.0f + static_cast<float>(i);
    tuning.SetValue(cases[i].value, v);
    EXPECT_EQ(*cases[i].field, v) << i;
    EXPECT_EQ(tuning.Value(cases[i].value), v) << i;
  }
  // Every value landed in its own field.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(*cases[i].field, 100.0f + static_cast<float>(i)) << i;

  const TColorRGBA deep{0.1f, 0.2f, 0.3f, 1};
  tuning.SetDeepColor(deep);
  EXPECT_EQ(w.DeepColor, deep);
  EXPECT_EQ(w.Textures.ClearColor, deep);  // the refraction's clear colour follows
  EXPECT_EQ(tuning.DeepColor(), deep);
}

}  // namespace
