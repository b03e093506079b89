/*
 * Keeps borrowed item pointers in a vector, inserting each at the position found by a binary
 * search, so reading by index yields them in compare order.
 */
#include "engine/math/SortedList.h"

#include "platform/Assert.h"

TSortedList::TSortedList(TSortedListCompare compare) : compare_(compare) {}

TSortedList::~TSortedList() { Clear(true); }

void TSortedList::Add(void* item) {
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + 32);
  if (!compare_) {
    items_.push_back(item);
    return;
  }
  // First position whose item compares >= 0 with the new one.
  size_t lo = 0, hi = items_.size();
  // Lower-bound search: with existing keys 1, 3, 3, 5, a new 3 lands at index 1.
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (compare_(items_[mid], item) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(lo), item);
}

void* TSortedList::GetItem(int index) const {
  ENGINE_ASSERT(index >= 0 && index < Count());
  return items_[size_t(index)];
}

void TSortedList::Clear(bool freeMemory) {
  items_.clear();
  // clear() alone keeps the capacity; swapping with an empty vector releases the storage.
  if (freeMemory) std::vector<void*>().swap(items_);
}
