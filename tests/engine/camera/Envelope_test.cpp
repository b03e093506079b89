#include "engine/scene/Envelope.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 2 x 2 box at (10, 0, 0) turned a quarter about Z, so its long axis lies along world Y:
// it covers x 9..11, y -2..2, z -1..1. The rows are set by hand to keep every value exact.
class BoxEnvelopeTest : public testing::Test {
protected:
  void SetUp() override {
    box_ = scene_.CreateChild<TBoxEnvelope>(Vec3Make(4, 2, 2));
    TMat4& local = box_->GetLocalMatrixRef();
    local.SetRow(0, Vec3Make(0, 1, 0));
    local.SetRow(1, Vec3Make(-1, 0, 0));
    local.SetRow(2, Vec3Make(0, 0, 1));
    local.SetTranslation(Vec3Make(10, 0, 0));
    scene_.UpdateWorld(true);
  }
  TScene scene_{"Root"};
  TBoxEnvelope* box_ = nullptr;
};

TEST_F(BoxEnvelopeTest, ContainsFollowsTheTurnedBox) {
  struct TCase {
    TVec3 p;
    bool inside;
  };
  const TCase cases[] = {
      {{10, 0, 0}, true},   {{10, 1.9f, 0.9f}, true}, {{11, 2, 1}, true},  // a corner: faces count
      {{9, -2, -1}, true},  {{10, 2.5f, 0}, false},   {{11.5f, 0, 0}, false},
      {{10, 0, 1.01f}, false}, {{0, 0, 0}, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(box_->Contains(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
  const IEnvelope& envelope = *box_;
  EXPECT_TRUE(envelope.Contains(Vec3Make(10, -1, 0)));
}

TEST_F(BoxEnvelopeTest, ClampPointMovesOutsidePointsToTheNearestFace) {
  struct TCase {
    TVec3 p, expected;
  };
  const TCase cases[] = {
      {{10, 0.5f, 0.25f}, {10, 0.5f, 0.25f}},  // inside: untouched
      {{10, 2.5f, 0}, {10, 2, 0}},
      {{11.5f, 0, 0}, {11, 0, 0}},
      {{5, -7, 3}, {9, -2, 1}},  // past a corner
  };
  for (const TCase& c : cases) {
    TVec3 p = c.p;
    box_->ClampPoint(p);
    EXPECT_EQ(p, c.expected) << c.p.x << ", " << c.p.y << ", " << c.p.z;
  }
}

TEST_F(BoxEnvelopeTest, FollowsItsNode) {
  box_->SetPosition(Vec3Make(0, 0, 5));
  EXPECT_TRUE(box_->Contains(Vec3Make(10, 0, 0)));  // not updated yet
  scene_.UpdateWorld(true);
  EXPECT_FALSE(box_->Contains(Vec3Make(10, 0, 0)));
  EXPECT_TRUE(box_->Contains(Vec3Make(0, 2, 6)));
  box_->SetSize(Vec3Make(8, 2, 2));
  EXPECT_TRUE(box_->Contains(Vec3Make(0, 4, 6)));
}

}  // namespace
