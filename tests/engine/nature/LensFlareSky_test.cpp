// The geometry of the sky and the lens flare: atlas frames, visibility edges, the depth-read
// pixel and square, the fade, the horizon tilt and band, and the dome's scale.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/nature/NatureTestSupport.h"

namespace {

TEST(LensFlareAtlas, FramesRunAlongRowsThenDown) {
  TLensFlare flare;
  flare.SetAtlas(TRefPtr<ITexture>(new TFakeTexture(256, 128)), 64, 32);
  EXPECT_FALSE(flare.Empty);
  EXPECT_EQ(flare.FramesPerRow, 4);
  EXPECT_FLOAT_EQ(flare.FrameU, 0.25f);
  EXPECT_FLOAT_EQ(flare.FrameV, 0.25f);
  struct TCase {
    int i;
    float u, v;
  };
  for (const TCase& c : {TCase{0, 0, 0}, {3, 0.75f, 0}, {4, 0, -0.25f}, {9, 0.25f, -0.5f}}) {
    const TVec2 o = flare.FrameOffset(c.i);
    EXPECT_FLOAT_EQ(o.x, c.u) << c.i;
    EXPECT_FLOAT_EQ(o.y, c.v) << c.i;
  }
  // A frame wider than the atlas still gives one frame per row.
  flare.SetAtlas(TRefPtr<ITexture>(new TFakeTexture(32, 32)), 64, 64);
  EXPECT_EQ(flare.FramesPerRow, 1);
  EXPECT_FLOAT_EQ(flare.FrameOffset(2).y, -4.0f);
  flare.AddFlare(0, 1);
  flare.Clear();
  EXPECT_TRUE(flare.Empty);
  EXPECT_TRUE(flare.Elements.empty());
  EXPECT_FALSE(flare.FlareTexture);
}

TEST(LensFlareVisibility, StrictAtTheLeftAndBottomEdges) {
  const int viewport[4] = {10, 20, 100, 50};
  struct TCase {
    double x, y;
    bool visible;
  };
  const TCase cases[] = {{10, 40, false},  {10.001, 40, true}, {110, 40, true},  {110.01, 40, false},
                         {50, 20, false},  {50, 70, true},     {50, 70.5, false}, {NAN, 40, false}};
  for (const TCase& c : cases) EXPECT_EQ(TLensFlare::OnScreen(c.x, c.y, viewport), c.visible) << c.x << "," << c.y;
}

TEST(LensFlareVisibility, DepthReadStaysInsideTheViewport) {
  const int viewport[4] = {10, 20, 100, 50};
  struct TCase {
    double x, y;
    int px, py;
  };
  // The right and top edges round to the pixel beyond the viewport without the clamp.
  const TCase cases[] = {{110, 70, 109, 69}, {10.2, 20.3, 10, 20}, {55.5, 44.5, 56, 44}, {NAN, NAN, 10, 20}};
  for (const TCase& c : cases) {
    int x = -1, y = -1;
    TLensFlare::DepthReadPixel(c.x, c.y, viewport, x, y);
    EXPECT_EQ(x, c.px) << c.x;
    EXPECT_EQ(y, c.py) << c.y;
  }
}

// The square of depths read round the sun: the sun's core at that window height, centred on
// the sun's pixel, cut where it runs over the viewport's edges.
TEST(LensFlareVisibility, SunSquareIsTheCoreCutToTheViewport) {
  EXPECT_EQ(TLensFlare::SunSampleSide(480), 19);
  EXPECT_EQ(TLensFlare::SunSampleSide(720), 29);
  EXPECT_EQ(TLensFlare::SunSampleSide(4000), TLensFlare::kMaxSunSide);
  EXPECT_EQ(TLensFlare::SunSampleSide(5), 1);
  EXPECT_EQ(TLensFlare::SunSampleSide(0), 1);
  const int viewport[4] = {10, 20, 640, 480};
  struct TCase {
    double x, y;
    TLensFlare::TPixelRect rect;
  };
  const TCase cases[] = {
      {300.2, 200.7, {291, 192, 19, 19}},  // inside: centred on the nearest pixel
      {650, 500, {640, 490, 10, 10}},      // on the top right corner: the part inside
      {10.5, 20.5, {10, 20, 10, 10}},      // the bottom left corner
      {NAN, NAN, {10, 20, 10, 10}},
  };
  for (const TCase& c : cases) {
    const TLensFlare::TPixelRect r = TLensFlare::SunSampleRect(c.x, c.y, viewport);
    EXPECT_EQ(r.x, c.rect.x) << c.x << "," << c.y;
    EXPECT_EQ(r.y, c.rect.y) << c.x << "," << c.y;
    EXPECT_EQ(r.w, c.rect.w) << c.x << "," << c.y;
    EXPECT_EQ(r.h, c.rect.h) << c.x << "," << c.y;
  }
  // A viewport narrower than the square still gives one pixel at least.
  const int thin[4] = {0, 0, 1, 480};
  const TLensFlare::TPixelRect r = TLensFlare::SunSampleRect(1, 240, thin);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.w, 1);
  EXPECT_EQ(r.h, 19);
}

// Nothing drawn at a pixel leaves the cleared depth 1; anything drawn, however far, covers.
TEST(LensFlareVisibility, FreeShareCountsPixelsNothingWasDrawnAt) {
  const float free[4] = {1, 1, 1, 1}, far[4] = {1, 0.99999f, 1, 0.9995f}, none[2] = {0.3f, 0.5f};
  EXPECT_EQ(TLensFlare::FreeShare(free, 4), 1.0f);
  EXPECT_EQ(TLensFlare::FreeShare(far, 4), 0.5f);
  EXPECT_EQ(TLensFlare::FreeShare(none, 2), 0.0f);
  EXPECT_EQ(TLensFlare::FreeShare(free, 0), 0.0f);
}

// A sun partly covered gives a flare of that strength: it fades to the share from either side
// and stays there, without stepping past it and back every frame.
TEST(LensFlareFade, PartlyCoveredSettlesAtTheShare) {
  TLensFlare flare;
  flare.FlareAlpha = 1.0f;
  EXPECT_TRUE(flare.Fade(0.4f, 0.05));
  EXPECT_FLOAT_EQ(flare.FlareAlpha, 0.65f);
  EXPECT_TRUE(flare.Fade(0.4f, 0.05));
  EXPECT_FLOAT_EQ(flare.FlareAlpha, 0.4f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(flare.Fade(0.4f, 0.05));
    EXPECT_FLOAT_EQ(flare.FlareAlpha, 0.4f);
  }
  flare.FlareAlpha = 0.0f;
  EXPECT_TRUE(flare.Fade(0.25f, 0.05));
  EXPECT_FLOAT_EQ(flare.FlareAlpha, 0.25f);
  // A share that is not a number hides the flare.
  EXPECT_TRUE(flare.Fade(NAN, 0.05));
  EXPECT_LT(flare.FlareAlpha, 0.25f);
}

TEST(LensFlareFade, InAndOutAtSevenPerSecond) {
  TLensFlare flare;
  // Hidden and faded out: nothing to draw.
  EXPECT_FALSE(flare.Fade(false, 0.1));
  EXPECT_TRUE(flare.Fade(true, 0.1));
  EXPECT_FLOAT_EQ(flare.FlareAlpha, 0.7f);
  flare.Occluded = true;
  EXPECT_TRUE(flare.Fade(true, 0.1));  // overshoots by one step
  EXPECT_GT(flare.FlareAlpha, 1.0f);
  EXPECT_TRUE(flare.Occluded);
  EXPECT_TRUE(flare.Fade(true, 0.1));  // fully in: the cover is forgotten
  EXPECT_FALSE(flare.Occluded);
  EXPECT_TRUE(flare.Fade(false, 0.1));
  EXPECT_NEAR(flare.FlareAlpha, 0.7f, 1e-6f);
}

TEST(SkyTilt, NoneAtCameraHeightZero) {
  EXPECT_EQ(SkyTiltDegrees(0, 1000), 0.0f);
  EXPECT_NEAR(SkyTiltDegrees(1000, 1000), -45.0f, 1e-5f);
  EXPECT_EQ(SkyTiltDegrees(10, 0), 0.0f);
  const TVec3 sun{0, 1000000, 0};
  EXPECT_EQ(TLensFlare::TiltSun(sun, {1, 0, 0}, 0, 1000), sun);
  // A raised camera lowers the sun by the same angle the sky tilts.
  const TVec3 tilted = TLensFlare::TiltSun(sun, {1, 0, 0}, 1000, 1000);
  EXPECT_NEAR(std::abs(std::atan2(tilted.z, tilted.y)), M_PI / 4, 1e-5);
}

TEST(SkyTilt, AxisIsUpCrossForwardOrTheRightAxisLookingStraightDown) {
  EXPECT_EQ(SkyTiltAxis({1, 0, 0}, {0, 1, 0}), (TVec3{-1, 0, 0}));
  EXPECT_EQ(SkyTiltAxis({1, 0, 0}, {0, 0, -1}), (TVec3{1, 0, 0}));
}

// The band under the rim reaches below the sea's far edge: a degree with the kept horizon,
// and without it also the edge's drop below eye level.
TEST(SkyBand, ReachesBelowTheSeasFarEdge) {
  EXPECT_FLOAT_EQ(SkyBandDegrees(true, 300, 500), 1.0f);
  EXPECT_NEAR(SkyBandDegrees(false, 500, 500), 46.0f, 1e-4f);
  EXPECT_NEAR(SkyBandDegrees(false, -500, 500), 46.0f, 1e-4f);
  EXPECT_FLOAT_EQ(SkyBandDegrees(false, 10, 0), 1.0f);
  EXPECT_FLOAT_EQ(SkyBandDegrees(false, NAN, 500), 1.0f);
}

TEST(SkyScale, ReachesTheFarDistanceAndKeepsADegenerateMeshUnscaled) {
  EXPECT_FLOAT_EQ(SkyScale(900, 450), 2.0f);
  EXPECT_EQ(SkyScale(900, 0), 1.0f);
  EXPECT_EQ(SkyScale(900, NAN), 1.0f);
  TSky sky;
  sky.LoadModel("sky.sob", [](const std::string&) { return std::make_unique<TFakeSkyModel>(1.0f); });
  EXPECT_NE(sky.Model(), nullptr);
  sky.Clear();
  EXPECT_EQ(sky.Model(), nullptr);
}

}  // namespace
