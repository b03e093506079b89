/*
 * Checks that TRenderList orders queued items, according to its kind, by a key read from
 * GetSortKey at Add. It also checks that equal keys keep the newest first and that storage grows
 * in blocks of 32.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/render/RenderList.h"
#include "tests/engine/renderer/RecordingBinder.h"

namespace {

std::vector<std::string> Names(const TRenderList& list) {
  std::vector<std::string> names;
  // Every item queued in these tests is a TFakeItem, so this cast matches what was added.
  for (const TRenderListItem& e : list) names.push_back(static_cast<TFakeItem*>(e.item)->name);
  return names;
}

TEST(RenderList, OrderByKindWithNewestFirstAmongEqualKeys) {
  struct Case {
    uint8_t kind;
    std::vector<float> keys;  // added as A, B, C, ...
    std::vector<std::string> expected;
  };
  // Ascending {2, 1, 2, 1, 3}: key 1 gives D before B (newest first), key 2 gives C before A, then
  // E. Descending reverses only the key order: E, C, A, D, B.
  const Case cases[] = {
      {TRenderList::kAscending, {5, 5, 5}, {"C", "B", "A"}},
      {TRenderList::kDescending, {5, 5, 5}, {"C", "B", "A"}},
      {TRenderList::kAscending, {1, 3, 2}, {"A", "C", "B"}},
      {TRenderList::kDescending, {1, 3, 2}, {"B", "C", "A"}},
      {TRenderList::kAscending, {2, 1, 2, 1, 3}, {"D", "B", "C", "A", "E"}},
      {TRenderList::kDescending, {2, 1, 2, 1, 3}, {"E", "C", "A", "D", "B"}},
      {TRenderList::kUnsorted, {3, 1, 2}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    TCallLog log;
    // A deque keeps earlier elements at fixed addresses when emplace_back adds more, and the list
    // holds pointers to them.
    std::deque<TFakeItem> items;
    TRenderList list(c.kind);
    for (size_t i = 0; i < c.keys.size(); ++i) list.Add(&items.emplace_back(log, std::string(1, char('A' + i)), c.keys[i]));
    EXPECT_EQ(Names(list), c.expected) << "kind " << int(c.kind);
  }
}

TEST(RenderList, KeyIsReadOnceAtInsertion) {
  TCallLog log;
  TFakeItem a(log, "A", 1), b(log, "B", 2);
  TRenderList list(TRenderList::kAscending);
  list.Add(&a);
  list.Add(&b);
  a.key = 9;  // a later change of distance does not reorder the queued list
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
  // The entry keeps the key it copied at Add, not the item's current key.
  EXPECT_EQ(list[0].key, 1.0f);
}

TEST(RenderList, GrowsInStepsOf32AndClearReleasesOnRequest) {
  TCallLog log;
  TFakeItem item(log, "X", 0);
  TRenderList list(TRenderList::kAscending);
  EXPECT_EQ(list.Capacity(), 0);
  list.Add(&item);
  // The first Add allocates 32 entries, and the 33rd Add doubles that to 64.
  EXPECT_EQ(list.Capacity(), 32);
  for (int i = 1; i < 32; ++i) list.Add(&item);
  EXPECT_EQ(list.Capacity(), 32);
  list.Add(&item);
  EXPECT_EQ(list.Capacity(), 64);
  EXPECT_EQ(list.Count(), 33);
  // Clear(false) empties the list but keeps its storage; Clear(true) also releases the storage.
  list.Clear(false);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 64);
  list.Clear(true);
  EXPECT_EQ(list.Capacity(), 0);
}

}  // namespace
