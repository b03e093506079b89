// Shadows through the engine: boxes of the test's own, drawn with the shipped Default material,
// cast into the screen-space mask; the mask follows the scene from frame to frame; the quality
// settings decide what is made.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineShaderSource.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/engine/shadows/ShadowScene.h"
#include "tests/engine/shadows/ShadowsTestSupport.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

class ShadowsGLTest : public testing::Test {
protected:
  void SetUp() override {}
  void TearDown() override {
    if (Engine()) Engine()->SetCamera(nullptr);
    boxes_.clear();
    if (white_) glDeleteTextures(1, &white_);
    root_.reset();
    DestroyApplication();
    folder_.reset();
  }
  // False when there is no GL display; prepare may change the program folder before the
  // engine starts.
  bool Start(const std::string& quality, const std::function<void(const fs::path&)>& prepare = {}) {
    folder_ = std::make_unique<TShadowProgramFolder>(std::string(TEST_SOURCE_DIR) + "/../../..", 320, 240, quality);
    if (prepare) prepare(folder_->Path());
    options_.basePath = folder_->BasePath();
    root_ = std::make_unique<TRoot>(options_);
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      return false;
    }
    if (!Engine()->HasGL()) return false;
    Engine()->SetScene(std::make_unique<TScene>());
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
  }
  TBox& AddBox(const TVec3& lo, const TVec3& hi) {
    boxes_.push_back(std::make_unique<TBox>(lo, hi));
    boxes_.back()->texture = white_;
    return *boxes_.back();
  }
  TShadowsRenderer& Shadows() { return *Engine()->ShadowsRenderer(); }

  // Draws one frame from the camera and reads the mask back.
  TSnapshot RenderMask(TCamera& camera) {
    // The frame loop's swap completes each frame before the next; so does this.
    glFinish();
    Engine()->SetCamera(&camera);
    Engine()->Render(true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    TTextureRenderTarget& mask = *Shadows().ScreenTarget();
    EXPECT_EQ(mask.Method(), rtmFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mask.FramebufferId());
    TSnapshot shot = TSnapshot::Read(mask.GetWidth(), mask.GetHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return shot;
  }
  // The mask texel that shows a world point.
  static TSnapshotPixel MaskAt(const TSnapshot& mask, const TCamera& camera, const TVec3& world) {
    TMat4 viewProjection;
    camera.GetViewProjectionMatrix(viewProjection);
    TVec4 clip;
    Vec4Transform(Vec4FromVec3(world, 1), viewProjection, clip);
    const int x = int((clip.x / clip.w * 0.5f + 0.5f) * float(mask.Width()));
    const int y = int((clip.y / clip.w * 0.5f + 0.5f) * float(mask.Height()));
    return mask.At(std::clamp(x, 0, mask.Width() - 1), std::clamp(y, 0, mask.Height() - 1));
  }

  std::unique_ptr<TShadowProgramFolder> folder_;
  TRootOptions options_;
  std::unique_ptr<TRoot> root_;
  std::string error_;
  std::vector<std::unique_ptr<TBox>> boxes_;
  GLuint white_ = 0;
  TCamera camera;
  TCamera flat;
};

bool Dark(const TSnapshotPixel& p) { return p.r < 60; }
bool White(const TSnapshotPixel& p) { return p.r > 245; }

// A floating box lit from (1, 0, 1): its shadow falls on the ground at x in [-5, -1].
TEST_F(ShadowsGLTest, MaskIsDarkUnderTheCasterAndWhiteElsewhere) {
  if (!Start("")) GTEST_SKIP() << "no GL display: " << error_;
  Shadows().SetSunVector({1, 0, 1, 0});
  AddBox({-20, -20, -1}, {20, 20, 0});
  AddBox({-1, -1, 2}, {1, 1, 4});
  AimCamera(camera, {0, -15, 12}, {0, 0, 0});
  const TSnapshot mask = RenderMask(camera);
  mask.WritePng("shadows_mask_floating_box");

  EXPECT_TRUE(Dark(MaskAt(mask, camera, {-3, 0, 0})));
  EXPECT_TRUE(Dark(MaskAt(mask, camera, {-4.5f, 0.5f, 0})));
  for (const TVec3& lit : {TVec3{3, 0, 0}, TVec3{-3, 4, 0}, TVec3{-3, -4, 0}, TVec3{6, 6, 0}})
    EXPECT_TRUE(White(MaskAt(mask, camera, lit))) << lit.x << "," << lit.y;
  // The box's top faces the sun.
  EXPECT_TRUE(White(MaskAt(mask, camera, {0, 0, 4})));
  const double shadowed = mask.Coverage(Dark);
  EXPECT_GT(shadowed, 0.01);
  EXPECT_LT(shadowed, 0.25);

  // The frame's clear colour is its own again.
  GLfloat clearColor[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
  EXPECT_EQ(clearColor[0] + clearColor[1] + clearColor[2] + clearColor[3], 0.0f);

  // The main pass darkens the ground where the mask is dark: only the sun's share goes.
  const TSnapshot frame = TSnapshot::Read(320, 240);
  frame.WritePng("shadows_main_pass_floating_box");
  auto frameAt = [&](const TVec3& world) {
    TMat4 viewProjection;
    camera.GetViewProjectionMatrix(viewProjection);
    TVec4 clip;
    Vec4Transform(Vec4FromVec3(world, 1), viewProjection, clip);
    return frame.At(int((clip.x / clip.w * 0.5f + 0.5f) * 320.0f), int((clip.y / clip.w * 0.5f + 0.5f) * 240.0f));
  };
  const TSnapshotPixel inShadow = frameAt({-3, 0, 0}), inSun = frameAt({3, 0, 0});
  // Ground lit from 45 degrees: 0.35 + 0.65 * 0.707 in the sun, the ambient 0.35 in shadow.
  EXPECT_NEAR(inSun.r, 207, 4);
  EXPECT_NEAR(inShadow.r, 89, 4);

  // The materials drawn after the passes read the second range.
  TEngineShaderSource source(*Engine());
  EXPECT_EQ(source.ShadowNearFar(), (TVec2{25.0f, 60.0f}));
  EXPECT_EQ(source.ShadowFallOffNearFar(), (TVec2{50.0f, 60.0f}));
  EXPECT_EQ(source.LightViewProjMatrix(), Shadows().LightViewProjMatrix());
}

// The mask never shows an earlier frame's shadows: cleared by the first screen pass that runs
// (here the second range's), and to white when no range has a caster.
TEST_F(ShadowsGLTest, MaskFollowsTheSceneFromFrameToFrame) {
  if (!Start("")) GTEST_SKIP() << "no GL display: " << error_;
  Shadows().SetSunVector({1, 0, 1, 0});
  TBox& nearGround = AddBox({-10, -10, -1}, {10, 10, 0});
  TBox& nearCaster = AddBox({-1, -1, 2}, {1, 1, 4});
  TBox& farGround = AddBox({-10, 30, -1}, {10, 40, 0});
  TBox& farCaster = AddBox({-1, 34, 2}, {1, 36, 4});
  AimCamera(camera, {0, -15, 12}, {0, 10, 0});

  farGround.visible = farCaster.visible = false;
  const TSnapshot first = RenderMask(camera);
  first.WritePng("shadows_mask_frame1_near");
  ASSERT_TRUE(Dark(MaskAt(first, camera, {-3, 0, 0})));

  nearGround.visible = nearCaster.visible = false;
  farGround.visible = farCaster.visible = true;
  const TSnapshot second = RenderMask(camera);
  second.WritePng("shadows_mask_frame2_far");
  EXPECT_TRUE(White(MaskAt(second, camera, {-3, 0, 0})));
  EXPECT_TRUE(Dark(MaskAt(second, camera, {-3, 35, 0})));
  EXPECT_TRUE(White(MaskAt(second, camera, {4, 35, 0})));

  farGround.visible = farCaster.visible = false;
  const TSnapshot third = RenderMask(camera);
  third.WritePng("shadows_mask_frame3_empty");
  EXPECT_EQ(third.Coverage([](const TSnapshotPixel& p) { return !White(p); }), 0.0);

  // A camera without a usable projection draws no shadow pass at all.
  flat.SetFovY(0.0f);
  AimCamera(flat, {0, -15, 12}, {0, 10, 0});
  nearGround.visible = nearCaster.visible = true;
  Engine()->SetCamera(&flat);
  int draws = -1;
  Engine()->SceneDraw.ApplyLight = [&] { draws = GeometryRenderer()->DrawCallCount(); };
  auto mainPass = Engine()->SceneDraw.ClearGeometry;
  int drawsBeforeMain = -1;
  Engine()->SceneDraw.ClearGeometry = [&] {
    if (drawsBeforeMain < 0) drawsBeforeMain = GeometryRenderer()->DrawCallCount();
    mainPass();
  };
  Engine()->Render(true);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(drawsBeforeMain, 0);

  // Nor does a minimised window (a viewport without height), whose camera keeps its aspect.
  Engine()->SetViewport(0, 0, 320, 0);
  Engine()->SetCamera(&camera);
  drawsBeforeMain = -1;
  Engine()->Render(true);
  EXPECT_EQ(drawsBeforeMain, 0);
  Engine()->UpdateViewport();
}

// A caster high above everything the camera sees (above the slice's light box) still shades
// the ground below it: its depth is clamped to the map's near plane instead of being clipped.
TEST_F(ShadowsGLTest, CastersAboveTheViewStillCast) {
  if (!Start("")) GTEST_SKIP() << "no GL display: " << error_;
  AddBox({-20, -20, -1}, {20, 20, 0});
  AddBox({-2, -2, 30}, {2, 2, 32});
  AimCamera(camera, {0, -15, 12}, {0, 0, 0});
  const TSnapshot mask = RenderMask(camera);
  mask.WritePng("shadows_mask_high_caster");
  EXPECT_TRUE(Dark(MaskAt(mask, camera, {0, 0, 0})));
  EXPECT_TRUE(White(MaskAt(mask, camera, {5, 0, 0})));
}

// The blur's quad is not tested against the depth the mask's screen pass left: a mask whose
// depth is all nearer than the quad is still blurred, not replaced by the blur's clear colour.
TEST_F(ShadowsGLTest, BlurIgnoresTheMaskDepth) {
  if (!Start("")) GTEST_SKIP() << "no GL display: " << error_;
  TTextureRenderTarget& mask = *Shadows().ScreenTarget();
  mask.BeginRender();
  glClearColor(0, 0, 0, 1);
  glClearDepth(0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  mask.EndRender();
  glEnable(GL_DEPTH_TEST);
  Shadows().BlurScreenShadows();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mask.FramebufferId());
  const TSnapshot blurred = TSnapshot::Read(mask.GetWidth(), mask.GetHeight());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  EXPECT_EQ(blurred.Coverage([](const TSnapshotPixel& p) { return p.r > 5; }), 0.0);
}

// The blur shaders are part of the program's data: without them the engine does not start.
TEST_F(ShadowsGLTest, MissingBlurShaderStopsTheStart) {
  try {
    if (!Start("", [](const fs::path& folder) { fs::remove(folder / "data" / "shaders" / "Blur.fs"); }))
      GTEST_SKIP() << "no GL display: " << error_;
    FAIL() << "the engine started without Blur.fs";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File not found: Blur.fs");
  }
  // Nothing half-made is left behind.
  if (Engine()) {
    EXPECT_FALSE(Engine()->ShadowsRenderer()->Initialized());
  }
}

// What Initialize makes follows the quality section.
struct TQualityCase {
  const char* name;
  const char* quality;
  bool targets, blur;
  TRenderTargetFormat depthFormat;
};

// Stable test names and output, whatever the pointers hold.
void PrintTo(const TQualityCase& c, std::ostream* os) { *os << c.name; }

class ShadowsQualityTest : public ShadowsGLTest, public testing::WithParamInterface<TQualityCase> {};

TEST_P(ShadowsQualityTest, DecidesTargetsAndBlur) {
  const TQualityCase& c = GetParam();
  if (!Start(c.quality)) GTEST_SKIP() << "no GL display: " << error_;
  TShadowsRenderer& shadows = Shadows();
  EXPECT_EQ(shadows.Initialized(), c.targets);
  EXPECT_EQ(shadows.ScreenTarget() != nullptr, c.targets);
  EXPECT_EQ(shadows.BlurTarget() != nullptr, c.targets);
  EXPECT_EQ(shadows.BlurProgram() != nullptr, c.blur);
  EXPECT_EQ(shadows.QuadList() != 0, c.blur);
  if (c.targets) {
    EXPECT_EQ(shadows.DepthTarget()->Format(), GLCaps().ARB_texture_float ? c.depthFormat : rtfRGBA8);
    EXPECT_EQ(shadows.DepthTarget()->GetWidth(), shadows.Settings().depthTextureSize);
    EXPECT_EQ(shadows.ScreenTarget()->GetWidth(), shadows.Settings().screenTextureSize);
    return;
  }
  // Disabled: the binds leave the unit as it was.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  shadows.BindDepthTexture();
  shadows.BindScreenShadows();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), texture);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(
    Shadows, ShadowsQualityTest,
    testing::Values(TQualityCase{"Defaults", "", true, true, rtfRGBA8},
                    TQualityCase{"PreciseWithoutBlur",
                                 "Blur=0\nPreciseDepthTexture=1\nDepthTextureSize=256\nScreenTextureSize=128\n", true,
                                 false, rtfRGBA16F},
                    TQualityCase{"Disabled", "DynamicShadowsDisabled=1\n", false, false, rtfNone}),
    [](const testing::TestParamInfo<TQualityCase>& info) { return std::string(info.param.name); });

}  // namespace
