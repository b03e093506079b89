// The height field's queries on fields filled by hand: bilinear heights, the grid's borders,
// the below-ground test, normals, an empty field and the singleton's registration.
#include <cmath>
#include <limits>

#include "GroundTestSupport.h"
#include "platform/Exception.h"

namespace {

// A bilinear function: the field reproduces it exactly wherever it interpolates.
float Bilinear(float x, float y) { return x + 10 * y + 100 * x * y; }

TEST(GroundField, BilinearHeightsOnAFourByFourGrid) {
  TGroundCollision ground;
  ground.SetField(MakeField(4, [](int i, int j) { return Bilinear(float(i), float(j)); }, -7.0f, 1000.0f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, expected;
  } cases[] = {
      {1.5f, 2.25f, Bilinear(1.5f, 2.25f)},  // inside a cell
      {2.0f, 1.0f, Bilinear(2, 1)},          // a sample's own place
      {2.0f, 1.5f, Bilinear(2, 1.5f)},       // on a line of x only
      {0.5f, 3.0f, Bilinear(0.5f, 3)},       // on the last line of y
      {3.0f, 3.0f, Bilinear(3, 3)},          // the far corner sample
      {0.0f, 0.0f, 0.0f},
      {-0.5f, 1.0f, Bilinear(0, 1)},   // the lower edge: within half a texel the outer samples hold
      {3.25f, 1.0f, Bilinear(3, 1)},   // and past the last sample line, up to the upper edge
      {-0.25f, -0.25f, Bilinear(0, 0)},
      {3.5f, 1.0f, -7.0f},             // the upper edge itself is outside: Min.z
      {1.0f, 3.5f, -7.0f},
      {-0.51f, 1.0f, -7.0f},
      {nan, 1.0f, -7.0f},
      {1.0f, std::numeric_limits<float>::infinity(), -7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_NEAR(ground.GetGroundHeight(c.x, c.y), c.expected, 1e-3f);
  }
  // Approaching a grid line from either side meets the value on it.
  EXPECT_NEAR(ground.GetGroundHeight(2.0f - 1e-4f, 1.0f), Bilinear(2, 1), 0.05f);
  EXPECT_NEAR(ground.GetGroundHeight(2.0f + 1e-4f, 1.0f + 1e-4f), Bilinear(2, 1), 0.05f);
}

TEST(GroundField, PlacedGridScalesToItsRectangle) {
  TGroundCollision ground;
  TGroundField f = MakeField(4, [](int i, int j) { return float(i + 10 * j); }, 0.0f, 40.0f);
  // 100 m a sample along x, 2 m along y; sample (i, j) at the centre of its cell, (-100 + 100 i,
  // 50 + 2 j).
  f.Min = {-150, 49, 0};
  f.SizeX = 400;
  f.SizeY = 8;
  f.Max = {250, 57, 40};
  ground.SetField(f);
  EXPECT_NEAR(ground.GetGroundHeight(50.0f, 53.0f), 1.5f + 15.0f, 1e-4f);
  EXPECT_NEAR(ground.GetGroundHeight(200.0f, 56.0f), 3.0f + 30.0f, 1e-4f);
}

TEST(GroundField, BelowGround) {
  TGroundCollision ground;
  // Max.z below the highest sample: a point above Max.z is never below the ground.
  ground.SetField(MakeField(4, [](int i, int j) { return Bilinear(float(i), float(j)); }, 0.0f, 200.0f));
  const float h = Bilinear(1.5f, 2.25f);  // 361.5, above Max.z
  const float low = Bilinear(0.5f, 0.5f);  // 30.5
  struct Case {
    TVec3 p;
    bool below;
    float result;
  } cases[] = {
      {{0.5f, 0.5f, low}, true, low},          // exactly on the ground counts
      {{0.5f, 0.5f, low - 3}, true, low},      // under it: the ground height
      {{0.5f, 0.5f, low + 0.01f}, false, -1},  // above it
      {{1.5f, 2.25f, 201.0f}, false, -1},      // under the surface but above Max.z
      {{1.5f, 2.25f, 199.0f}, true, h},
      {{3.5f, 0.5f, -1000.0f}, false, -1},  // outside the rectangle
      {{0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN()}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
    bool below = !c.below;
    EXPECT_NEAR(ground.IsBelowGround(c.p, below), c.result, 1e-3f);
    EXPECT_EQ(below, c.below);
  }
}

TEST(GroundField, NormalTiltsAwayFromTheRise) {
  TGroundCollision ground;
  // Rising 0.5 m per metre towards +x, level along y.
  ground.SetField(MakeField(16, [](int i, int) { return 0.5f * float(i); }, 0.0f, 8.0f));
  TVec3 n;
  ground.GetGroundNormal(n, 0.2f, 5.3f, 7.1f);
  const float s = 1.0f / std::sqrt(1.25f);
  EXPECT_NEAR(n.x, -0.5f * s, 1e-4f);
  EXPECT_NEAR(n.y, 0.0f, 1e-5f);
  EXPECT_NEAR(n.z, s, 1e-4f);

  // Rising towards -y: the normal leans to +y.
  ground.SetField(MakeField(16, [](int, int j) { return 15.0f - float(j); }, 0.0f, 15.0f));
  ground.GetGroundNormal(n, 0.2f, 5.3f, 7.1f);
  EXPECT_NEAR(n.x, 0.0f, 1e-5f);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(n.z, std::sqrt(0.5f), 1e-4f);

  // A zero sample distance spans nothing: level, never NaN.
  ground.GetGroundNormal(n, 0.0f, 5.3f, 7.1f);
  EXPECT_EQ(n, Vec3ZAxis);
}

TEST(GroundField, EmptyFieldAnswersNothing) {
  TGroundCollision ground;
  EXPECT_EQ(ground.GetGroundHeight(0, 0), 0.0f);
  TVec3 n{1, 2, 3};
  ground.GetGroundNormal(n, 0.2f, 0, 0);
  EXPECT_EQ(n, (TVec3{0, 0, 0}));
  bool below = true;
  EXPECT_EQ(ground.IsBelowGround({0, 0, -1e6f}, below), -1.0f);
  EXPECT_FALSE(below);
  float restitution = 0, friction = 0;
  ground.GetContactFactors(12, -4, restitution, friction);
  EXPECT_EQ(restitution, 0.5f);
  EXPECT_EQ(friction, 0.5f);

  // Clear empties a built field the same way.
  ground.SetField(MakeField(4, [](int, int) { return 3.0f; }, 3.0f, 3.0f));
  EXPECT_EQ(ground.GetGroundHeight(1, 1), 3.0f);
  ground.Clear();
  EXPECT_EQ(ground.Size, 0);
  EXPECT_TRUE(ground.Heights.empty());
  EXPECT_EQ(ground.GetGroundHeight(1, 1), 0.0f);
}

TEST(GroundField, OneInstanceRegisteredAsTheGround) {
  EXPECT_EQ(GroundCollision(), nullptr);
  {
    TGroundCollision ground;
    EXPECT_EQ(GroundCollision(), &ground);
    EXPECT_EQ(GroundCollisionSource(), &ground);
    EXPECT_EQ(GroundHeightSource(), &ground);
    EXPECT_ANY_THROW(TGroundCollision second);
    EXPECT_EQ(GroundCollision(), &ground);
  }
  EXPECT_EQ(GroundCollision(), nullptr);
  EXPECT_EQ(GroundCollisionSource(), nullptr);
  EXPECT_EQ(GroundHeightSource(), nullptr);
}

}  // namespace
