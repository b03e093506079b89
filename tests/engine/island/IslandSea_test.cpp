// The sea round the island under the shipped noon: the program folder's scene and "Nature" file
// drawn through the engine with the projected-grid water, over the bay south of the island where
// the first race runs. The sea floor falls away from the beach, so the water is clear and light
// in the shallows and takes the deep water's colour where the races run, with no edge between:
// from a craft's chase height on the track, from high over the bay, and from above the shelf
// off the beach where the island's ground meets the wider sea floor. Skipped without a GL
// display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/environment/Environment.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kSeaWidth = 320, kSeaHeight = 240;

struct TRgbMean {
  double r = 0, g = 0, b = 0;
};

// The mean colour of rows y0..y1 (top-down, excluded end) between columns x0 and x1.
TRgbMean Mean(const TSnapshot& shot, int x0, int x1, int y0, int y1) {
  TRgbMean m;
  const double n = double(x1 - x0) * double(y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const TSnapshotPixel p = shot.At(x, kSeaHeight - 1 - y);
      m.r += p.r / n, m.g += p.g / n, m.b += p.b / n;
    }
  return m;
}

// The median colour of row y (top-down) between columns x0 and x1, channel by channel: the
// sun's scattered glints on the wave crests leave it alone, a line across the water does not.
TRgbMean RowMedian(const TSnapshot& shot, int x0, int x1, int y) {
  std::vector<double> r, g, b;
  for (int x = x0; x < x1; ++x) {
    const TSnapshotPixel p = shot.At(x, kSeaHeight - 1 - y);
    r.push_back(p.r), g.push_back(p.g), b.push_back(p.b);
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return {median(r), median(g), median(b)};
}

// The largest change of a row's median colour from one row to the next, over rows y0..y1: a
// sea floor that ends or steps shows as a line across the water.
double LargestRowStep(const TSnapshot& shot, int x0, int x1, int y0, int y1) {
  double worst = 0;
  TRgbMean last = RowMedian(shot, x0, x1, y0);
  for (int y = y0 + 1; y < y1; ++y) {
    const TRgbMean m = RowMedian(shot, x0, x1, y);
    worst = std::max({worst, std::fabs(m.r - last.r), std::fabs(m.g - last.g), std::fabs(m.b - last.b)});
    last = m;
  }
  return worst;
}

// Blue-green sea, not sand showing through.
void ExpectSea(const TRgbMean& m, const char* where) {
  EXPECT_GT(m.b, m.r + 50) << where << ": " << m.r << ", " << m.g << ", " << m.b;
  EXPECT_GT(m.g, m.r + 30) << where << ": " << m.r << ", " << m.g << ", " << m.b;
}

class IslandSea : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kSeaWidth, height = kSeaHeight; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
    TEngine& engine = *Engine();
    auto scene = std::make_unique<TScene>("Root");
    root_ = scene.get();
    engine.SetScene(std::move(scene));
    TSceneBuilder builder;
    builder.BuildScene(FileServices()->FindFile("scenes\\island\\island_scene.xml"), root_);
    BuildNature("daytimes\\noon\\Nature.xml", true);
    camera_ = root_->CreateChild<TCamera>("Camera");
    camera_->SetFarPlane(500);  // the race camera's
    camera_->SetFovY(60);
  }

  TSnapshot View(const TVec3& position, const TVec3& target) {
    TVec3 forward = Vec3Normalized(target - position);
    TVec3 right = Vec3Normalized(Vec3Cross(forward, Vec3ZAxis));
    camera_->SetPosition(position);
    camera_->SetOrientation(forward, Vec3Cross(right, forward));
    camera_->UpdateWorld(true);
    Engine()->SetCamera(camera_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    return TSnapshot::Read(kSeaWidth, kSeaHeight);
  }

  TScene* root_ = nullptr;
  TCamera* camera_ = nullptr;
};

TEST_F(IslandSea, BayDeepensFromTheBeachToTheTrack) {
  // A craft on the first race's track, looking north at the island from the chase camera's
  // height: the water round it is sea.
  const TSnapshot chase = View({0, -330, 3.5f}, {0, -200, 0});
  chase.WritePng("island_sea_chase");
  ExpectSea(Mean(chase, 0, kSeaWidth, 200, kSeaHeight), "the track, chase height");

  // The bay from high above: sea from the island's shallows to the track, without a line.
  const TSnapshot above = View({0, -420, 90}, {0, -120, 0});
  above.WritePng("island_sea_above");
  ExpectSea(Mean(above, 20, 120, 200, kSeaHeight), "the track, from above");
  EXPECT_LT(LargestRowStep(above, 20, 120, 115, kSeaHeight), 8.0);

  // Above the shelf off the beach, the beach at the top of the picture: light in the shallows,
  // deeper and darker outwards, smoothly across where the island's ground ends.
  const TSnapshot shelf = View({0, -150, 50}, {0, -120, 0});
  shelf.WritePng("island_sea_shelf");
  const TRgbMean shallows = Mean(shelf, 20, 120, 40, 60), open = Mean(shelf, 20, 120, 220, kSeaHeight);
  EXPECT_GT(shallows.r, open.r + 20);
  ExpectSea(open, "off the shelf");
  EXPECT_LT(LargestRowStep(shelf, 20, 120, 30, kSeaHeight), 8.0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
