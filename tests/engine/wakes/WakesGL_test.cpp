// A craft driven in a circle on a real context, its wake band and spray drawn over a plain sea
// colour from a camera above and behind: the picture goes to snapshots/wakes_boat_circle.png.
#include <epoxy/gl.h>
// After epoxy, which must come first.
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/FileServices.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/resources/TextureManager.h"
#include "engine/water/SprayParticles.h"
#include "platform/GLCaps.h"
#include "tests/engine/wakes/WakeTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"
#include "tests/support/TestEngineIni.h"
#include "tools/assetgen/AssetGen.h"

namespace fs = std::filesystem;

namespace {

constexpr float kSea[3] = {0.05f, 0.15f, 0.30f};

class WakesGLTest : public GLTest {
protected:
  void WindowSize(int& w, int& h) override { w = 320, h = 240; }
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    folder_ = fs::temp_directory_path() / ("wakes-gl-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    fs::copy(std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders", folder_ / "data" / "shaders",
             fs::copy_options::recursive);
    std::ofstream(folder_ / "FS.ini") << "[Path]\ndata\\\n";
    std::ofstream(folder_ / "data" / kTrailTextureFile, std::ios::binary) << MakeTrailTga();
    std::ofstream(folder_ / "data" / kWaterParticleTextureFile, std::ios::binary) << MakeWaterParticleTga();
    std::ofstream(folder_ / "data" / kWaterParticleMetadataFile) << kWaterParticleMetadata;
    files_ = std::make_unique<TFileServices>("FS.ini", folder_.string() + "/");
    files_->SetDefaultPaths();
    textures_ = std::make_unique<TTextureManager>();
    textures_->Initialize(*ini_.Open());
    const std::string shaders = folder_.string() + "/data/shaders/";
    classes_ = std::make_unique<TGraphicClassManager>(shaders, shaders + "GraphicClasses.xml");
    renderer_ = std::make_unique<TGeometryRenderer>(classes_.get());
  }
  void TearDown() override {
    craft_.reset();
    renderer_.reset();
    classes_.reset();
    textures_.reset();
    files_.reset();
    SetSprayFrameTimeSource(nullptr);
    if (!folder_.empty()) fs::remove_all(folder_);
    GLTest::TearDown();
  }

  void Camera() {
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, 320.0 / 240.0, 0.5, 300.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, -26, 40, 0, 12, 0, 0, 0, 1);
  }

  // The window position of a world point under the current matrices.
  static void Project(const TVec3& p, int& x, int& y) {
    GLdouble model[16], proj[16], wx, wy, wz;
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    gluProject(p.x, p.y, p.z, model, proj, view, &wx, &wy, &wz);
    x = int(wx), y = int(wy);
  }

  fs::path folder_;
  TTestEngineIni ini_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TTextureManager> textures_;
  std::unique_ptr<TGraphicClassManager> classes_;
  std::unique_ptr<TGeometryRenderer> renderer_;
  std::unique_ptr<TCraftOnWater> craft_;
};

}  // namespace

TEST_F(WakesGLTest, CraftDrivenInACircleLeavesAWideningWakeAndSpray) {
  craft_ = std::make_unique<TCraftOnWater>();
  TCraftOnWater& craft = *craft_;
  ASSERT_TRUE(craft.Emitor().Mesh.Uploaded());
  ASSERT_TRUE(craft.Emitor().TrailTexture);
  TSprayParticles* spray = TSprayParticles::Create(&craft.node, "spray");
  spray->SprayTexture = textures_->GetTexture(kWaterParticleTextureFile);
  ASSERT_TRUE(spray->Mesh.Uploaded());
  // The material's program feeds the attributes at their fixed locations.
  for (int a = 0; a < TSprayParticles::AttribCount; ++a) EXPECT_EQ(spray->AttribLocations[rcAboveWater][a], a + 1);

  constexpr float dt = 1.0f / 30.0f, speed = 16.0f, radius = 13.0f;
  SetSprayFrameTimeSource([] { return double(dt); });
  // Left turn from the origin heading +x: the circle's centre is (0, radius).
  float heading = 0.0f;
  for (int frame = 0; frame < 150; ++frame) {
    craft.stub->Velocity = {speed * std::cos(heading), speed * std::sin(heading), 0.0f};
    craft.Frame(dt);
    heading += speed / radius * dt;
    // A burst thrown off one side or the other: two corners stay low, two fly up and fall.
    const TVec3 p = craft.node.GetWorldPosition();
    const TVec3 d{std::cos(heading), std::sin(heading), 0.0f};
    const TVec3 side = Vec3Scale(Vec3Cross(d, Vec3ZAxis), frame % 2 ? 1.0f : -1.0f);
    if (TSprayCorner* c = spray->NewBurst(1.0f, 1.0f)) {
      const TVec3 base = Vec3Add(p, Vec3Scale(side, 0.8f));
      const TVec3 out = Vec3Add(Vec3Scale(side, 4.0f), TVec3{0, 0, 6.0f});
      c[0] = {Vec3Sub(base, Vec3Scale(d, 1.2f)), {}, {}};
      c[1] = {Vec3Add(base, Vec3Scale(d, 1.2f)), {}, {}};
      c[2] = {Vec3Add(c[1].Position, TVec3{0, 0, 1.0f}), out, {0, 0, -4.9f}};
      c[3] = {Vec3Add(c[0].Position, TVec3{0, 0, 1.0f}), out, {0, 0, -4.9f}};
    }
    glClearColor(kSea[0], kSea[1], kSea[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera();
    DrawAllWakes(1.0f);
    renderer_->Clear();
    DrawAllSprayParticles();
    renderer_->DrawAll();
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(320, 240);
  shot.WritePng("wakes_boat_circle");

  const auto isSea = [](const TSnapshotPixel& p) { return std::abs(int(p.r) - int(kSea[0] * 255 + 0.5f)) <= 3; };
  // The band is added as it goes into a height map: its rise to red, its foam to green.
  const auto isFoam = [](const TSnapshotPixel& p) { return p.g >= int(kSea[1] * 255) + 15; };
  EXPECT_GT(shot.Coverage(isFoam), 0.05);
  EXPECT_GT(shot.Coverage(isSea), 0.4);
  int x = 0, y = 0;
  // The circle's centre stays open sea; the track a quarter turn back is foam.
  Project({0, radius, 0}, x, y);
  EXPECT_TRUE(isSea(shot.At(x, y))) << x << "," << y;
  int foamy = 0;
  for (float a : {0.6f, 0.8f, 1.0f, 1.2f}) {
    const float back = heading - a * 3.14159f / 2.0f;
    Project({radius * std::sin(back), radius - radius * std::cos(back), 0}, x, y);
    if (x >= 0 && x < 320 && y >= 0 && y < 240 && isFoam(shot.At(x, y))) ++foamy;
  }
  EXPECT_GE(foamy, 2);
}
