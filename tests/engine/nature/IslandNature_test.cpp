// The island venue under each shipped time of day: the program folder's scene and "Nature" file
// built with the engine's own loaders (cube map, flare atlas, sky model, water, ground field)
// and drawn through the engine, looking along the sun's bearing with the island to one side, so
// the picture holds the sky dome, the sunlit island, the sea and the flare. Skipped without a GL
// display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "tests/support/ProgramFolderTest.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/environment/Environment.h"
#include "engine/ground/GroundCollision.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct TDayTime {
  const char* name;
  float fovY;  // wide enough for the island and a high sun
};

class IslandNature : public ProgramFolderTest, public testing::WithParamInterface<TDayTime> {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  }
};

TEST_P(IslandNature, SkySunLightAndFlare) {
  TEngine& engine = *Engine();
  auto scene = std::make_unique<TScene>("Root");
  TScene* root = scene.get();
  engine.SetScene(std::move(scene));
  TSceneBuilder builder;
  builder.BuildScene(FileServices()->FindFile("scenes\\island\\island_scene.xml"), root);
  const std::string natureFile = std::string("daytimes\\") + GetParam().name + "\\Nature.xml";
  BuildNature(natureFile, true);
  TNature& nature = *engine.Environment();
  ASSERT_NE(nature.Sky().Model(), nullptr);
  // The ground field was drawn from the terrain and cached for the file's folder.
  ASSERT_NE(GroundCollision(), nullptr);
  EXPECT_GT(GroundCollision()->Size, 0);
  EXPECT_TRUE(fs::exists(folder_ / "user" / "cache" / "data" / "daytimes" / GetParam().name / "ground.cache"));
  // The water was set up with the file's values.
  ASSERT_NE(engine.Water(), nullptr);
  EXPECT_EQ(engine.Water()->FrameCount, 16);
  EXPECT_FLOAT_EQ(engine.Water()->WaveRange, 0.6f);

  // From the water south of the sun's side of the island, turned halfway from the sun's bearing
  // towards the island.
  const TVec3 sun{nature.SunDirection.x, nature.SunDirection.y, nature.SunDirection.z};
  const TVec3 bearing = Vec3Normalized(TVec3{sun.x, sun.y, 0});
  TVec3 away = bearing;
  Vec3RotateAround(away, Vec3ZAxis, 0.7f);
  const TVec3 position = away * -190.0f + TVec3{0, 0, 6};
  const TVec3 toIsland = Vec3Normalized(TVec3{-position.x, -position.y, 0});
  const TVec3 heading = Vec3Normalized(bearing + toIsland);
  const float pitch = std::max(std::asin(sun.z) - 0.45f, 0.08f);
  TVec3 forward = heading * std::cos(pitch) + TVec3{0, 0, std::sin(pitch)};
  Vec3Normalize(forward);
  TVec3 right = Vec3Cross(forward, Vec3ZAxis);
  Vec3Normalize(right);
  TCamera* camera = root->CreateChild<TCamera>("Camera");
  camera->SetFarPlane(1500);
  camera->SetFovY(GetParam().fovY);
  camera->SetPosition(position);
  camera->SetOrientation(forward, Vec3Cross(right, forward));
  camera->UpdateWorld(true);
  engine.SetCamera(camera);

  // No frame has run, so no time has passed: start the flare faded in.
  nature.LensFlare().FlareAlpha = 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  engine.Render(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng(std::string("island_") + GetParam().name);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The dome fills the top corners (the clear colour is black).
  for (int x : {2, kWidth - 3}) {
    const TSnapshotPixel p = shot.At(x, kHeight - 3);
    EXPECT_GT(p.r + p.g + p.b, 200) << x;
  }
  // The sun was in view and not covered: its glow is near white.
  EXPECT_FALSE(nature.LensFlare().Occluded);
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r > 235 && p.g > 225 && p.b > 200; }), 0.002);
}

INSTANTIATE_TEST_SUITE_P(TimesOfDay, IslandNature,
                         testing::Values(TDayTime{"morning", 75.0f}, TDayTime{"noon", 90.0f},
                                         TDayTime{"evening", 60.0f}),
                         [](const testing::TestParamInfo<TDayTime>& info) { return std::string(info.param.name); });

}  // namespace
