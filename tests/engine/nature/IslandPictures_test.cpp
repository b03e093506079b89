// The island venue as the player sees it, on the shipped data and at the game's window size:
// the program folder's scene and a time of day's "Nature" file built with the engine's own
// loaders and drawn through the engine. The sun's flare behind a gate's banner, the open sea
// looking towards the sun at each time of day, and where the island's rock meets its beach.
// Skipped without a GL display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/environment/Environment.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/Island.h"

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;

class IslandPictures : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kPictureWidth, height = kPictureHeight; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
    auto scene = std::make_unique<TScene>("Root");
    root_ = scene.get();
    Engine()->SetScene(std::move(scene));
    TSceneBuilder builder;
    builder.BuildScene(FileServices()->FindFile("scenes\\island\\island_scene.xml"), root_);
    // The game's chase camera: 60 degrees, near 1, far 500.
    camera_ = root_->CreateChild<TCamera>("Camera");
    camera_->SetFovY(60);
    camera_->SetNearPlane(1);
    camera_->SetFarPlane(500);
    camera_->SetAspect(float(kPictureWidth) / float(kPictureHeight));
    Engine()->SetCamera(camera_);
  }
  TNature& DayTime(const std::string& name) {
    BuildNature("daytimes\\" + name + "\\Nature.xml", true);
    return *Engine()->Environment();
  }
  static TVec3 Sun(const TNature& nature) {
    return Vec3Normalized(TVec3{nature.SunDirection.x, nature.SunDirection.y, nature.SunDirection.z});
  }
  void Look(const TVec3& position, TVec3 forward) {
    Vec3Normalize(forward);
    TVec3 right = Vec3Cross(forward, Vec3ZAxis);
    Vec3Normalize(right);
    camera_->SetPosition(position);
    camera_->SetOrientation(forward, Vec3Cross(right, forward));
    camera_->UpdateWorld(true);
  }
  TSnapshot Frame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    return TSnapshot::Read(kPictureWidth, kPictureHeight);
  }

  TScene* root_ = nullptr;
  TCamera* camera_ = nullptr;
};

// Looking into the morning sun from behind the first gate, as a racer does on the way round:
// the banner hides the sun, and the flare with it. With the sun just above the banner's top
// edge, its own pixel free but part of its core behind the cloth, the flare shows at part
// strength, not in full over the banner.
TEST_F(IslandPictures, GateBannerInFrontOfTheMorningSun) {
  TNature& nature = DayTime("morning");
  const TVec3 sun = Sun(nature);
  // Frames of 50 ms for the fade.
  TLensFlare& flare = nature.LensFlare();
  Engine()->SceneDraw.DrawLensFlare = [&] { flare.Draw(*camera_, 0.05, nature.Sky().KeepHorizon); };
  const island::TPlacement gate = island::Gates().front();
  const TVec3 bannerMiddle = gate.Position + TVec3{0, 0, 5.65f};
  const TVec3 bannerTop = gate.Position + TVec3{0, 0, 6.3f};  // just above the cloth

  Look(bannerMiddle - sun * 10.0f, sun);
  flare.FlareAlpha = 1;
  for (int i = 0; i < 8; ++i) Frame();
  const TSnapshot hidden = Frame();
  hidden.WritePng("island_morning_sun_behind_the_gate");
  EXPECT_TRUE(flare.Occluded);
  EXPECT_LE(flare.FlareAlpha, 0.0f);
  // No glow round the sun, in the middle of the picture: nothing near white there (the banner
  // is yellow and blue, the sky pale). The sun's glints on the water lie lower down.
  int white = 0;
  for (int y = kPictureHeight / 2 - 60; y < kPictureHeight / 2 + 60; ++y)
    for (int x = kPictureWidth / 2 - 60; x < kPictureWidth / 2 + 60; ++x) {
      const TSnapshotPixel p = hidden.At(x, y);
      white += p.r > 250 && p.g > 245 && p.b > 235 ? 1 : 0;
    }
  EXPECT_EQ(white, 0);

  Look(bannerTop - sun * 10.0f, sun);
  for (int i = 0; i < 8; ++i) Frame();
  const TSnapshot edge = Frame();
  edge.WritePng("island_morning_sun_at_the_gate_banner_edge");
  EXPECT_GT(flare.FlareAlpha, 0.15f);
  EXPECT_LT(flare.FlareAlpha, 0.85f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// On the open sea south of the island, looking towards the sun: the water has its own colour.
// The sea bed lies five metres down and fades into the water's deep colour on the way; it used
// to show through as if there were no water, sandy brown under the morning's peach sky.
class IslandSeaTowardsTheSun : public IslandPictures, public testing::WithParamInterface<const char*> {};

TEST_P(IslandSeaTowardsTheSun, WaterNotSandColoured) {
  TNature& nature = DayTime(GetParam());
  const TVec3 sun = Sun(nature);
  TVec3 bearing = Vec3Normalized(TVec3{sun.x, sun.y, 0});
  Look({0, -260, 2.5f}, bearing + TVec3{0, 0, -0.12f});
  const TSnapshot shot = Frame();
  shot.WritePng(std::string("island_") + GetParam() + "_sea_towards_the_sun");
  // The lower third of the picture: water near the camera, seen steeply enough to see into it.
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < kPictureHeight / 3; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const TSnapshotPixel p = shot.At(x, y);
      r += p.r, g += p.g, b += p.b;
    }
  EXPECT_GT(b, r * 1.15) << "mean " << r / (kPictureWidth * kPictureHeight / 3) << "," << g / (kPictureWidth * kPictureHeight / 3) << ","
                         << b / (kPictureWidth * kPictureHeight / 3);
}

INSTANTIATE_TEST_SUITE_P(TimesOfDay, IslandSeaTowardsTheSun, testing::Values("morning", "noon", "evening"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The island's south shore from the water: the beach runs up to the rock at the foot of the
// hill, with no grass in between (green saw-teeth where the ground was cut along the grid).
TEST_F(IslandPictures, RockMeetsTheBeachWithoutGrassBetween) {
  DayTime("noon");
  Look({10, -100, 12}, {0.1f, 1, -0.15f});
  const TSnapshot shot = Frame();
  shot.WritePng("island_noon_rock_meets_the_beach");
  auto sand = [](const TSnapshotPixel& p) { return p.r > 150 && p.r > p.b + 50 && p.g > p.b + 30; };
  auto grass = [](const TSnapshotPixel& p) { return p.g > p.r + 25 && p.g > p.b + 25; };
  // Each column left of the hut (its thatch is sand-coloured), from the top: the first sand is
  // the beach's upper edge, and the rows just above it are not grass.
  int columns = 0, green = 0, first = -1;
  for (int x = 0; x < kPictureWidth * 5 / 8; x += 2) {
    int y = kPictureHeight - 1;
    while (y >= 0 && !sand(shot.At(x, y))) --y;
    if (y < 0 || y + 4 >= kPictureHeight) continue;
    ++columns;
    bool grassAbove = false;
    for (int k = 1; k <= 4; ++k) grassAbove = grassAbove || grass(shot.At(x, y + k));
    if (grassAbove && first < 0) first = x;
    green += grassAbove ? 1 : 0;
  }
  EXPECT_GT(columns, kPictureWidth / 4);
  EXPECT_EQ(green, 0) << "of " << columns << " columns, the first at x " << first;
}

}  // namespace
