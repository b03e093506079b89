// The geometry of the sky and the lens flare: atlas frames, visibility edges, the depth-read
// pixel, the fade, the horizon tilt and the dome's scale.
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
