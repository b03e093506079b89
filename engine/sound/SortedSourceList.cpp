/*
 * Holds the array, whose size is the capacity, and a count of the entries in use; every slot past
 * the count is null. Add finds its place by binary search and shifts the tail up, Remove shifts
 * the tail down, and Clear resets the count.
 */
#include "engine/sound/SortedSourceList.h"

#include <algorithm>

#include "engine/sound/SoundSource.h"

void TSortedSourceList::Add(TSoundSource* source) {
  // A full array grows by kGrowBy null slots, so the shift below always has one free slot at the
  // end.
  if (count_ == int(items_.size())) items_.resize(items_.size() + kGrowBy, nullptr);
  const float a = source->Audibility;
  // First entry not more audible than the new one: the new one goes before its equals.
  auto end = items_.begin() + count_;
  auto at = std::partition_point(items_.begin(), end, [a](const TSoundSource* s) { return s->Audibility > a; });
  std::move_backward(at, end, end + 1);
  *at = source;
  ++count_;
}

void TSortedSourceList::Clear(bool freeMemory) {
  count_ = 0;
  if (freeMemory)
    std::vector<TSoundSource*>().swap(items_);
  else
    std::fill(items_.begin(), items_.end(), nullptr);
}

void TSortedSourceList::Remove(TSoundSource* source) {
  auto end = items_.begin() + count_;
  auto it = std::find(items_.begin(), end, source);
  if (it == end) return;
  std::move(it + 1, end, it);
  // Nulls the vacated last slot so that every slot past the count stays null.
  items_[size_t(--count_)] = nullptr;
}
