// The island's ground height field as the "Nature" build makes it from the shipped terrain:
// it follows the generator's own height function, and its cache goes to the user's cache
// folder, never into the data. Skipped without a GL display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/environment/Environment.h"
#include "engine/ground/GroundCollision.h"
#include "tests/support/ProgramFolderTest.h"
#include "tools/assetgen/Island.h"

namespace fs = std::filesystem;

namespace {

class IslandGround : public ProgramFolderTest {};

TEST_F(IslandGround, FieldFollowsTheGeneratedTerrainAndIsCachedInTheUserFolder) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  BuildNature("daytimes\\noon\\Nature.xml", true);
  TGroundCollision* ground = GroundCollision();
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->Size, 256);
  EXPECT_FALSE(ground->LastBuildFromCache());

  // Random points over the terrain, the beach and the hill's steep rock included. The terrain
  // mesh is the height function sampled every 2 m, the field that mesh every metre: both cut
  // corners only where the slope bends sharply (the foot of the hill, by some 0.3 m).
  uint32_t seed = 20240613;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  const float reach = island::kTerrainHalf - 1.0f;
  double sum = 0, worst = 0;
  const int count = 4000;
  for (int k = 0; k < count; ++k) {
    const float x = (2 * next() - 1) * reach, y = (2 * next() - 1) * reach;
    const double error = std::fabs(ground->GetGroundHeight(x, y) - island::GroundHeight(x, y));
    sum += error;
    worst = std::max(worst, error);
  }
  std::printf("ground field against the generator: mean %.4f m, worst %.3f m\n", sum / count, worst);
  EXPECT_LT(sum / count, 0.02);
  EXPECT_LT(worst, 0.4);

  // The beach beside the dock's root, where a craft lands: within a few centimetres.
  for (float x = 65; x <= 72; x += 0.37f) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(ground->GetGroundHeight(x, 4.3f), island::GroundHeight(x, 4.3f), 0.05f);
  }

  // Cached for the file's folder in the user's cache folder; the data stays as shipped.
  EXPECT_TRUE(fs::exists(folder_ / "user" / "cache" / "data" / "daytimes" / "noon" / "ground.cache"));
  EXPECT_FALSE(fs::exists(folder_ / "data" / "daytimes" / "noon" / "ground.cache"));
  EXPECT_TRUE(fs::exists(folder_ / "user" / "cache" / "waves.cache"));
  const std::vector<float> drawn = ground->Heights;
  BuildNature("daytimes\\noon\\Nature.xml", false);
  EXPECT_TRUE(GroundCollision()->LastBuildFromCache());
  EXPECT_EQ(GroundCollision()->Heights, drawn);
}

}  // namespace
