// The shipped "Nature" files on a started engine: each builds with the engine's own loaders,
// puts its sun into light 0, and the scene draw ends with the flare of a sun in view.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/environment/Environment.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/AssetGen.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class NatureEngine : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("engine-nature-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    WriteText(folder_ / "FS.ini", "[Path]\ndata\\\n");
    WriteText(folder_ / "user" / "System.ini", "[WindowSettings]\nWidth=256\nHeight=256\n");
    WriteText(folder_ / "user" / "Engine.ini",
              "[ObjectRenderer]\nWaitVerticalBlank=0\n[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=8\n"
              "[GraphicClasses]\nShadersPath=data/shaders/\nGraphicClassesDefFile=GraphicClasses.xml\n");
    // The generated textures and models, and the hand-written files of the data set.
    const TAssetOutput out(folder_.string());
    GenerateTextures(out);
    GenerateModels(out);
    GenerateFlare(out);
    for (const char* folder : {"scenes", "shaders"})
      fs::copy(std::string(TEST_SOURCE_DIR) + "/../../../data/data/" + folder, folder_ / "data" / folder,
               fs::copy_options::recursive);
    TRootOptions options;
    options.basePath = folder_.string() + "/";
    root_ = std::make_unique<TRoot>(options);
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
    } catch (const EEngineError& e) {
      GTEST_SKIP() << "no GL display: " << e.what();
    }
    if (!Engine()->HasGL()) GTEST_SKIP() << "no GL display";
  }
  void TearDown() override {
    root_.reset();
    DestroyApplication();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::unique_ptr<TRoot> root_;
};

TEST_P(NatureEngine, BuildsLightsAndDrawsTheFlare) {
  TNature* nature = Engine()->Environment();
  ASSERT_NE(nature, nullptr);
  const std::string file = std::string("scenes\\island\\") + GetParam() + ".xml";
  BuildNature(file, true);
  EXPECT_EQ(NatureFileName, file);
  EXPECT_TRUE(nature->SkyCubeMap);
  EXPECT_FALSE(nature->LensFlare().Empty);
  EXPECT_GE(nature->LensFlare().Elements.size(), 4u);

  // A camera on the water looking a little below and beside the sun, so the ghosts
  // spread across the screen.
  auto scene = std::make_unique<TScene>("Root");
  TCamera* camera = scene->CreateChild<TCamera>("cam");
  const TVec3 sun{nature->SunDirection.x, nature->SunDirection.y, nature->SunDirection.z};
  TVec3 forward = Vec3Normalized(TVec3{sun.x, sun.y, 0});
  Vec3RotateAround(forward, TVec3{0, 0, 1}, 0.3f);
  const float elevation = std::asin(sun.z) - 0.15f;
  forward = Vec3Normalized(forward * std::cos(elevation) + TVec3{0, 0, std::sin(elevation)});
  const TVec3 right = Vec3Normalized(Vec3Cross(forward, TVec3{0, 0, 1}));
  const TVec3 up = Vec3Cross(right, forward);
  TMat4& m = camera->GetLocalMatrixRef();
  m = Mat4Identity;
  for (int i = 0; i < 3; ++i) {
    m.m[0][i] = right[i];
    m.m[1][i] = forward[i];
    m.m[2][i] = up[i];
  }
  scene->UpdateWorld(true);
  Engine()->SetScene(std::move(scene));
  Engine()->SetCamera(camera);
  camera->SetFovY(60);

  // No frame has run, so no time has passed: start the flare faded in.
  nature->LensFlare().FlareAlpha = 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Engine()->Render(true);
  // Light 0 holds the file's sun (the scene draw put it there).
  GLfloat diffuse[4] = {};
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[1], nature->SunDiffuse.g);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const int w = Engine()->ViewportWidth(), h = Engine()->ViewportHeight();
  const TSnapshot shot = TSnapshot::Read(w, h);
  shot.WritePng(std::string("nature_engine_flare_") + GetParam());
  // The sun sits above the centre: its glow is bright there, and the ghosts light up more.
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r > 200 && p.g > 150; }), 0.003);
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 30; }), 0.02);
  EXPECT_FALSE(nature->LensFlare().Occluded);
}

INSTANTIATE_TEST_SUITE_P(TimesOfDay, NatureEngine, testing::Values("nature_midday", "nature_evening"));

}  // namespace
