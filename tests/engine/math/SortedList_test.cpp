/*
 * Checks a list of untyped item pointers kept in the order of a caller's compare function: where
 * equal keys land, plain appending without a compare, growth in steps of 32 and clearing with and
 * without freeing the storage.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/SortedList.h"
#include "platform/Exception.h"

namespace {

struct Item {
  int key;
  int id;
};

// The sign of the key difference gives the order; the keys used here are small, so the subtraction
// stays in range.
int CompareKeys(void* existing, void* item) {
  return static_cast<Item*>(existing)->key - static_cast<Item*>(item)->key;
}

// Collects the ids in list order, so a single expectation can check the whole order.
std::vector<int> Ids(const TSortedList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(static_cast<Item*>(list.GetItem(i))->id);
  return ids;
}

TEST(SortedList, SortsAndPutsNewItemsBeforeTheirEquals) {
  Item items[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}, {5, 4}, {0, 5}, {9, 6}, {3, 7}};
  TSortedList list(CompareKeys);
  for (auto& it : items) list.Add(&it);
  // Keys 0, 1, 3, 3, 5, 5, 5, 9; equal keys in reverse order of addition.
  EXPECT_EQ(Ids(list), (std::vector<int>{5, 1, 7, 3, 4, 2, 0, 6}));
}

TEST(SortedList, WithoutCompareAppends) {
  Item items[] = {{5, 0}, {1, 1}, {3, 2}};
  TSortedList list;
  for (auto& it : items) list.Add(&it);
  EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
}

TEST(SortedList, GrowsBy32AndClears) {
  std::vector<Item> items(40);
  TSortedList list(CompareKeys);
  // Keys fall from 40 to 1, so every item is inserted in front of all the earlier ones.
  for (int i = 0; i < 40; ++i) {
    items[size_t(i)] = {40 - i, i};
    list.Add(&items[size_t(i)]);
  }
  EXPECT_EQ(list.Count(), 40);
  // 40 items need two steps of 32.
  EXPECT_EQ(list.Capacity(), 64);
  for (int i = 1; i < 40; ++i)
    EXPECT_LE(static_cast<Item*>(list.GetItem(i - 1))->key, static_cast<Item*>(list.GetItem(i))->key);
  list.Clear(false);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 64);
  // Clear(true) frees the storage, so index 0 then fails the bounds assertion.
  list.Clear(true);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_THROW(list.GetItem(0), EAssertionFailed);
}

}  // namespace
