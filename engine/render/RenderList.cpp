/*
 * Adding an item reads its sort key once and inserts the record at the slot InsertionIndex finds.
 * For the sorted kinds that slot comes from a bisection; for any other kind it is the end of the
 * list. Room is reserved in 32-record steps.
 */
#include "engine/render/RenderList.h"

#include "engine/render/Geometry.h"

namespace {
// -1, 0 or 1; a NaN compares as equal, so it cannot break the bisection.
int Sign(float d) { return (d > 0.0f) - (d < 0.0f); }
}  // namespace

void TRenderList::Clear(bool freeMemory) {
  items_.clear();
  if (freeMemory) {
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    std::vector<TRenderListItem>().swap(items_);
    capacity_ = 0;
  }
}

int TRenderList::InsertionIndex(float key) const {
  if (kind_ != kAscending && kind_ != kDescending) return Count();
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    float stored = items_[static_cast<size_t>(mid)].key;
    // Ascending example: keys 1, 3, 3, 5 and new key 3 end with lo = 1, before both 3s; descending
    // flips the comparison so larger keys come first.
    int r = kind_ == kAscending ? Sign(stored - key) : Sign(key - stored);
    if (r < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo;
}

void TRenderList::Add(IGeometry* item) {
  float key = item->GetSortKey();
  int index = InsertionIndex(key);
  if (Count() >= capacity_) {
    capacity_ += kGrowth;
    items_.reserve(static_cast<size_t>(capacity_));
  }
  items_.insert(items_.begin() + index, TRenderListItem{key, item});
}
