#include "engine/render/QuadtreeScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "QuadtreeTestSupport.h"
#include "platform/Exception.h"

namespace {

// SceneWidth 1024, SegmentsWidth 8 (four levels, 128-wide finest cells), origin (0, 0).
class QuadtreeTest : public testing::Test {
protected:
  void SetUp() override { q_.Initialize(TQuadtreeSettings{1024.0f, 256.0f, 0.0f, 0.0f, 8}); }

  TFakePart* Add(TVec3 centre, float radius, std::string name = {}) {
    parts_.push_back(std::make_unique<TFakePart>(centre, radius, std::move(name)));
    q_.UpdateObject(parts_.back().get());
    return parts_.back().get();
  }
  TSceneList* Top() const { return q_.GetSegment(0, 0, 0); }

  // Parts outlive the quadtree here (real parts remove themselves when they die first).
  std::vector<std::unique_ptr<TFakePart>> parts_;
  TQuadtreeScene q_;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(QuadtreeTest, GridLevelsAndRectangles) {
  ASSERT_EQ(q_.GetLevelCount(), 4);
  const TSceneList* cell = q_.GetSegment(3, 5, 2);
  EXPECT_EQ(cell->MinX, 640.0f);
  EXPECT_EQ(cell->MaxX, 768.0f);
  EXPECT_EQ(cell->MinY, 256.0f);
  EXPECT_EQ(cell->MaxY, 384.0f);
  EXPECT_EQ(cell->Parent, q_.GetSegment(2, 2, 1));
  EXPECT_EQ(q_.GetSegment(1, 1, 1)->Parent, Top());
  EXPECT_EQ(Top()->Parent, nullptr);
  EXPECT_EQ(Top()->MaxX, 1024.0f);
}

TEST_F(QuadtreeTest, PlacementTable) {
  struct TCase {
    TVec3 centre;
    float radius;
    int level, i, j;  // level -1: the top segment
  };
  const TCase cases[] = {
      {{100, 100, 0}, 5, 3, 0, 0},     // fits the finest cell
      {{100, 100, 0}, 40, 2, 0, 0},    // 100 + 40 > 128: one level up
      {{128, 100, 0}, 5, 2, 0, 0},     // on the border: starts in the lower cell, climbs
      {{128, 100, 0}, 0, 3, 0, 0},     // a point on the border stays in the lower cell
      {{700, 300, 0}, 5, 3, 5, 2},
      {{1024, 1024, 0}, 0, 3, 7, 7},   // the far corner is the last cell
      {{510, 100, 0}, 5, -1, 0, 0},    // crosses x = 512: only the top holds it
      {{-10, 100, 0}, 1, -1, 0, 0},    // below the origin
      {{0, 100, 0}, 0, -1, 0, 0},      // exactly on the origin line is off the grid
      {{1025, 100, 0}, 0, -1, 0, 0},   // beyond the square
      {{100, 100, 250}, 10, -1, 0, 0}, // z + r above SceneHeight
      {{100, 100, 246}, 10, 3, 0, 0},  // z + r exactly SceneHeight still fits
      {{kNaN, 100, 0}, 1, -1, 0, 0},   // not finite: off the grid, never converted
      {{100, kInf, 0}, 1, -1, 0, 0},
      {{1e30f, -1e30f, 0}, 1, -1, 0, 0},
      {{100, 100, kNaN}, 1, -1, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r" << c.radius);
    TFakePart* part = Add(c.centre, c.radius);
    TSceneList* expected = c.level < 0 ? Top() : q_.GetSegment(c.level, c.i, c.j);
    EXPECT_EQ(part->segment, expected);
    ASSERT_NE(part->segment, nullptr);
    EXPECT_EQ(part->segment->Items().back(), part);
  }
  EXPECT_EQ(q_.GetObjectCount(), int(std::size(cases)));
}

TEST(Quadtree, OneSegmentHoldsEverything) {
  TFakePart inside({0, 0, 0}, 1), outside({500, 0, 0}, 1), high({0, 0, 60}, 1);
  TQuadtreeScene q;
  q.Initialize(TQuadtreeSettings{100.0f, 50.0f, -50.0f, -50.0f, 1});
  ASSERT_EQ(q.GetLevelCount(), 1);
  for (TFakePart* p : {&inside, &outside, &high}) {
    q.UpdateObject(p);
    EXPECT_EQ(p->segment, q.GetSegment(0, 0, 0));
  }
}

TEST(Quadtree, InitializeRefusesBadSettingsAndKeepsTheOldGrid) {
  struct TCase {
    float width;
    int segments;
    const char* message;
  };
  const TCase cases[] = {
      {1024, 0, "SegmentsWidth must be power of 2"},  {1024, 3, "SegmentsWidth must be power of 2"},
      {1024, 6, "SegmentsWidth must be power of 2"},  {1024, -4, "SegmentsWidth must be power of 2"},
      {0, 8, "SceneWidth must be positive"},          {-5, 8, "SceneWidth must be positive"},
      {kNaN, 8, "SceneWidth must be positive"},       {1024, 512, "SegmentsWidth must be power of 2"},
  };
  TFakePart part({100, 100, 0}, 5);
  TQuadtreeScene q;
  q.Initialize(TQuadtreeSettings{1024.0f, 256.0f, 0.0f, 0.0f, 4});
  q.UpdateObject(&part);
  TSceneList* placed = part.segment;
  for (const TCase& c : cases) {
    try {
      q.Initialize(TQuadtreeSettings{c.width, 256.0f, 0.0f, 0.0f, c.segments});
      ADD_FAILURE() << "accepted " << c.width << " / " << c.segments;
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(q.GetLevelCount(), 3);
    EXPECT_EQ(part.segment, placed);
  }
}

TEST_F(QuadtreeTest, SecondInitializePlacesExistingPartsInTheNewGrid) {
  TFakePart* a = Add({100, 100, 0}, 5, "a");
  TFakePart* b = Add({600, 600, 0}, 5, "b");
  q_.Initialize(TQuadtreeSettings{1024.0f, 256.0f, 0.0f, 0.0f, 2});
  ASSERT_EQ(q_.GetLevelCount(), 2);
  EXPECT_EQ(a->segment, q_.GetSegment(1, 0, 0));
  EXPECT_EQ(b->segment, q_.GetSegment(1, 1, 1));
  ASSERT_EQ(q_.GetObjectCount(), 2);
  EXPECT_EQ(q_.GetObject(0), a);
  EXPECT_EQ(q_.GetObject(1), b);
}

TEST_F(QuadtreeTest, MovesWithinACellChangeNothing) {
  TFakePart* a = Add({100, 100, 0}, 5, "a");
  TFakePart* b = Add({110, 100, 0}, 5, "b");
  TSceneList* cell = a->segment;
  a->centre = {20, 30, 0};
  q_.UpdateObject(a);
  EXPECT_EQ(a->segment, cell);
  ASSERT_EQ(cell->GetCount(), 2);
  EXPECT_EQ(cell->Get(0), a);  // not moved to the end
  EXPECT_EQ(q_.GetObjectCount(), 2);

  // Another cell: it leaves the old one and the object list keeps its first place.
  a->centre = {700, 300, 0};
  q_.UpdateObject(a);
  EXPECT_EQ(a->segment, q_.GetSegment(3, 5, 2));
  ASSERT_EQ(cell->GetCount(), 1);
  EXPECT_EQ(cell->Get(0), b);
  ASSERT_EQ(q_.GetObjectCount(), 2);
  EXPECT_EQ(q_.GetObject(0), a);
}

TEST_F(QuadtreeTest, RemoveAndClear) {
  TFakePart* a = Add({100, 100, 0}, 5, "a");
  TFakePart* b = Add({-100, 100, 0}, 5, "b");
  TFakePart* c = Add({950, 950, 0}, 5, "c");
  q_.RemoveObject(b);
  EXPECT_EQ(b->segment, nullptr);
  EXPECT_EQ(Top()->GetCount(), 0);
  ASSERT_EQ(q_.GetObjectCount(), 2);
  EXPECT_EQ(q_.GetObject(1), c);
  q_.RemoveObject(b);  // a second removal is harmless

  ASSERT_EQ(q_.OcclusionSystem().GetOccluderCount(), 1);
  TSceneList* aCell = a->segment;
  q_.Clear();
  EXPECT_EQ(q_.GetObjectCount(), 0);
  EXPECT_EQ(a->segment, nullptr);
  EXPECT_EQ(c->segment, nullptr);
  EXPECT_EQ(aCell->GetCount(), 0);
  EXPECT_EQ(q_.OcclusionSystem().GetOccluderCount(), 0);

  // Parts dying after the engine cleared its quadtree remove themselves harmlessly ...
  q_.RemoveObject(a);
  EXPECT_EQ(q_.GetObjectCount(), 0);
  // ... and a part that moves is placed as new.
  q_.UpdateObject(c);
  EXPECT_EQ(c->segment, q_.GetSegment(3, 7, 7));
  ASSERT_EQ(q_.GetObjectCount(), 1);
}

TEST(Quadtree, NothingIsPlacedOrSelectedBeforeInitialize) {
  TFakePart part({1, 1, 1}, 1, "p");
  TQuadtreeScene q;
  q.UpdateObject(&part);
  EXPECT_EQ(part.segment, nullptr);
  EXPECT_EQ(q.GetObjectCount(), 0);
  EXPECT_TRUE(Selected(q, WindowFrustum(-10, 10, -10, 10)).empty());
}

TEST_F(QuadtreeTest, SelectionByFrustum) {
  Add({100, 100, 0}, 5, "near");
  Add({700, 700, 0}, 5, "far");
  Add({-10, 100, 0}, 20, "off-grid");     // top segment, reaches into the window
  Add({-100, 100, 0}, 5, "off-grid-out");  // top segment, outside the window
  Add({250, 250, 0}, 60, "level1");        // too large for level 2
  TFakePart* hidden = Add({120, 120, 0}, 2, "hidden");
  hidden->visible = false;
  std::vector<std::string> expected = {"off-grid", "level1", "near"};
  EXPECT_EQ(Selected(q_, WindowFrustum(0, 300, 0, 300)), expected);
  hidden->visible = true;
  expected = {"off-grid", "level1", "near", "hidden"};
  EXPECT_EQ(Selected(q_, WindowFrustum(0, 300, 0, 300)), expected);
  EXPECT_EQ(Selected(q_, WindowFrustum(2000, 3000, 2000, 3000)), std::vector<std::string>{});
}

TEST_F(QuadtreeTest, SelectionWalksTopFirstThenChildrenInOrder) {
  // One part per level-1 quarter, added out of order, and one in the top segment.
  Add({700, 700, 0}, 1, "+x+y");
  Add({200, 700, 0}, 1, "-x+y");
  Add({700, 200, 0}, 1, "+x-y");
  Add({200, 200, 0}, 1, "-x-y");
  Add({-50, -50, 0}, 1, "top");
  const std::vector<std::string> expected = {"top", "-x-y", "+x-y", "+x+y", "-x+y"};
  EXPECT_EQ(Selected(q_, WindowFrustum(-100, 1100, -100, 1100)), expected);
}

TEST_F(QuadtreeTest, ColumnBoxesPruneWholeSegments) {
  // Both spheres lie below z = 0, out of the segments' columns (0 to SceneHeight); the one in
  // a grid cell is never tested, the one in the top segment is.
  Add({100, 100, -100}, 5, "cell");
  Add({-100, 100, -100}, 5, "top");
  EXPECT_EQ(Selected(q_, WindowFrustum(-200, 1100, -200, 1100, -200, -50)), std::vector<std::string>{"top"});
}

TEST_F(QuadtreeTest, SelectionNeedsACallback) {
  try {
    q_.SelectObjects(WindowFrustum(0, 1, 0, 1), false, nullptr, nullptr);
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), "QuadtreeScene.SelectObjects: AddObjectCallBack must be assigned! ");
  }
}

TEST_F(QuadtreeTest, QueueVisibleQueuesTheSelectedParts) {
  TFakePart* seen = Add({100, 100, 0}, 5);
  TFakePart* unseen = Add({900, 900, 0}, 5);
  q_.QueueVisible(WindowFrustum(0, 300, 0, 300));
  EXPECT_EQ(seen->queued, 1);
  EXPECT_EQ(unseen->queued, 0);
}

TEST_F(QuadtreeTest, OcclusionOnlyWhenAsked) {
  // A small sphere just behind the fixed occluder's middle.
  const TOccluder& fixed = q_.OcclusionSystem().GetOccluder(0);
  TVec3 middle{};
  for (int i = 0; i < fixed.GetVertexCount(); ++i) middle += fixed.GetVertex(i);
  middle *= 1.0f / float(fixed.GetVertexCount());
  const TVec3 behind = middle - fixed.GetFrontPlane().Normal() * 5.0f;
  ASSERT_TRUE(fixed.ContainsSphere(behind, 1.0f));
  Add(behind, 1.0f, "behind");
  Add(middle + fixed.GetFrontPlane().Normal() * 5.0f, 1.0f, "before");
  const TFrustum all = WindowFrustum(-1000, 2000, -1000, 2000);
  EXPECT_EQ(Selected(q_, all, false), (std::vector<std::string>{"behind", "before"}));
  EXPECT_EQ(Selected(q_, all, true), std::vector<std::string>{"before"});
}

}  // namespace
