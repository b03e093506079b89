/*
 * Tests the geometry renderer against a recording binder that appends every group, Begin, Set,
 * Draw and End call to a shared log, so each test compares the exact call sequence. Add sorts
 * items into an opaque and a transparent list by how the binder classes each item's pass zero
 * under the render case in force. The Draw calls then walk a list and bind a class and pass once
 * for each run of equal pairs. Most tests clear the log after queueing so that only the drawing is
 * compared. The renderer is reached through the global GeometryRenderer(), and a second instance
 * raises EAssertionFailed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/GeometryRenderer.h"
#include "platform/Exception.h"
#include "tests/engine/renderer/RecordingBinder.h"

namespace {

using Log = std::vector<std::string>;

// The fixture's renderer is built on the recording binder. Queued maps list entries back to the
// fake items' names.
class GeometryRendererTest : public testing::Test {
protected:
  TCallLog log;
  TRecordingBinder binder{log};
  TGeometryRenderer renderer{&binder};

  std::vector<std::string> Queued(const TRenderList& list) {
    std::vector<std::string> names;
    for (const TRenderListItem& e : list) names.push_back(static_cast<TFakeItem*>(e.item)->name);
    return names;
  }
};

TEST_F(GeometryRendererTest, ClassifiesByPassZeroUnderTheCaseInForce) {
  // N has no passes, so it is never queued.
  TFakeItem a(log, "A", 1, 1, {0}), b(log, "B", 3, 2, {0}), c(log, "C", 2, 2, {0, 1}), none(log, "N", 0, 1, {});
  // Under rcAboveWater, class 2 pass 0 and class 1 pass 1 count as transparent. A is class 1, but
  // only its pass 0 decides, so it stays opaque.
  binder.transparent = {{rcAboveWater, 2, 0}, {rcAboveWater, 1, 1}};
  for (TFakeItem* item : {&a, &b, &c, &none}) renderer.Add(item);
  EXPECT_EQ(Queued(renderer.OpaqueList()), (std::vector<std::string>{"A"}));
  // Far first in the transparent list.
  EXPECT_EQ(Queued(renderer.TransparentList()), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(renderer.OpaqueCount() + renderer.TransparentCount(), 3);  // pass count 0 never queued

  // Changing the case before drawing keeps the items where they were queued.
  binder.renderCase = rcWaterClip;
  renderer.DrawAll();
  EXPECT_EQ(Queued(renderer.TransparentList()), (std::vector<std::string>{"B", "C"}));
  // N never reaches a Draw, whatever the case.
  for (const std::string& entry : log) EXPECT_EQ(entry.find("Draw N"), std::string::npos);
}

TEST_F(GeometryRendererTest, BindsOncePerRunOfEqualPairsAndSwitchesGroupsFirst) {
  TFakeGroup g1(log, "g1"), g2(log, "g2");
  TFakeItem a(log, "A", 1, 1), b(log, "B", 2, 1), c(log, "C", 3, 2), d(log, "D", 4, 2);
  a.group = b.group = &g1;
  c.group = &g2;
  // Added in reverse order. The log shows g1's items, then g2's, then the ungrouped D, with A
  // before B.
  for (TFakeItem* item : {&d, &c, &b, &a}) renderer.Add(item);
  log.clear();
  renderer.DrawOpaque();
  // At the g1 to g2 switch, EndGroup and BeginGroup come before the class-1 End. D shares class 2
  // with C, so it is set without a new Begin. Every item is followed by Set nil.
  const Log expected = {
      "BeginGroup g1", "Begin 1,0", "Set A", "Draw A", "Set nil", "Set B", "Draw B", "Set nil",
      "EndGroup g1",   "BeginGroup g2", "End", "Begin 2,0", "Set C", "Draw C", "Set nil",
      "EndGroup g2",   "Set D",   "Draw D", "Set nil", "End"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(renderer.DrawCallCount(), 4);
  // Four draws give 40 triangles in all.
  EXPECT_EQ(renderer.TriangleCount(), 40);
}

TEST_F(GeometryRendererTest, UndefinedCaseIsSkippedAndRetriedByTheNextItem) {
  TFakeItem a(log, "A", 1, 3), b(log, "B", 2, 3), c(log, "C", 3, 1, {0, 4});
  binder.undefined = {{rcAboveWater, 3, 0}, {rcAboveWater, 1, 4}};
  for (TFakeItem* item : {&a, &b, &c}) renderer.Add(item);
  log.clear();
  renderer.DrawOpaque();
  // A and B each try Begin 3,0 and get nothing further, with no End. C draws pass 0, and its pass
  // 4, undefined, logs only its Begin.
  const Log expected = {"Begin 3,0", "Begin 3,0", "Begin 1,0", "Set C", "Draw C", "Set nil", "End", "Begin 1,4"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(renderer.DrawCallCount(), 1);
}

TEST_F(GeometryRendererTest, ListDrawnUnderTwoCasesKeepsItsOrderAndSkipsMissingCases) {
  TFakeItem a(log, "A", 1, 1), b(log, "B", 2, 2);
  binder.undefined = {{rcWaterClip, 2, 0}};
  renderer.Add(&b);
  renderer.Add(&a);
  log.clear();
  renderer.DrawOpaque();
  binder.renderCase = rcWaterClip;
  renderer.DrawOpaque();
  // Both passes draw A before B, although B was added first. Under rcWaterClip, class 2 pass 0 is
  // undefined, so B's last Begin stops there.
  const Log expected = {"Begin 1,0", "Set A", "Draw A", "Set nil", "End", "Begin 2,0", "Set B", "Draw B", "Set nil",
                        "End",       "Begin 1,0", "Set A", "Draw A", "Set nil", "End", "Begin 2,0"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(renderer.OpaqueCount(), 2);  // drawing does not empty the list
}

TEST_F(GeometryRendererTest, DrawSingleLeavesOnlyItsItemAndClearEmptiesBoth) {
  TFakeItem a(log, "A", 1, 1), b(log, "B", 2, 2), sky(log, "Sky", 100, 3);
  binder.transparent = {{rcAboveWater, 2, 0}};
  renderer.Add(&a);
  renderer.Add(&b);
  log.clear();
  // DrawSingle draws only the given item, and the lists afterwards hold just that item as opaque.
  renderer.DrawSingle(&sky);
  EXPECT_EQ(log, (Log{"Begin 3,0", "Set Sky", "Draw Sky", "Set nil", "End"}));
  EXPECT_EQ(Queued(renderer.OpaqueList()), (std::vector<std::string>{"Sky"}));
  EXPECT_EQ(renderer.TransparentCount(), 0);
  renderer.Clear();
  EXPECT_EQ(renderer.OpaqueCount() + renderer.TransparentCount(), 0);
  // Clear also releases the list storage, dropping its capacity to 0.
  EXPECT_EQ(renderer.OpaqueList().Capacity(), 0);
}

TEST_F(GeometryRendererTest, CountersAddUpUntilReset) {
  TFakeItem a(log, "A", 1, 1, {0, 1});
  a.triangles = 7;
  renderer.Add(&a);
  renderer.DrawOpaque();
  renderer.DrawOpaque();
  // Two passes drawn twice give 4 calls; at 7 triangles each that is 28.
  EXPECT_EQ(renderer.DrawCallCount(), 4);
  EXPECT_EQ(renderer.TriangleCount(), 28);
  renderer.ResetCounters();
  EXPECT_EQ(renderer.DrawCallCount(), 0);
  EXPECT_EQ(renderer.TriangleCount(), 0);
}

TEST_F(GeometryRendererTest, AFailedDrawEndsTheBoundClassAndGroup) {
  TFakeGroup g(log, "g");
  TFakeItem a(log, "A", 1, 1);
  a.group = &g;
  a.throwOnDraw = true;
  renderer.Add(&a);
  log.clear();
  EXPECT_THROW(renderer.DrawOpaque(), std::runtime_error);
  // Even when Draw throws, the binder gets Set nil, End and EndGroup before the exception
  // propagates.
  EXPECT_EQ(log, (Log{"BeginGroup g", "Begin 1,0", "Set A", "Set nil", "End", "EndGroup g"}));
}

TEST_F(GeometryRendererTest, SingletonAndPassDiscipline) {
  EXPECT_EQ(GeometryRenderer(), &renderer);
  // A second renderer's constructor throws and leaves the first one registered.
  EXPECT_THROW(TGeometryRenderer second(&binder), EAssertionFailed);
  EXPECT_EQ(GeometryRenderer(), &renderer);

  TFakeItem a(log, "A", 1, 1);
  renderer.Add(&a);
  renderer.DrawOpaque();
#ifndef NDEBUG
  // Queueing onto drawn lists without a Clear would keep pointers of an earlier pass.
  EXPECT_THROW(renderer.Add(&a), EAssertionFailed);
#endif
  renderer.Clear();
  renderer.Add(&a);
  EXPECT_EQ(renderer.OpaqueCount(), 1);
}

// Without a binder, Add queues nothing and DrawAll logs nothing. The renderer still registers
// globally.
TEST(GeometryRendererWithoutBinder, QueuesAndDrawsNothing) {
  TCallLog log;
  TGeometryRenderer renderer;
  TFakeItem a(log, "A", 1, 1);
  renderer.Add(&a);
  renderer.DrawAll();
  EXPECT_EQ(renderer.OpaqueCount(), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(GeometryRenderer(), &renderer);
}

}  // namespace
