#pragma once
// The sources heard in this logic step, most audible first, so that the sources at the front
// are the ones that hold the real sources of the pool. A new entry goes before older entries of
// the same audibility. Clearing keeps the memory: the list is refilled every step.
#include <cstddef>
#include <vector>

class TSoundSource;

class TSortedSourceList {
public:
  static constexpr int kGrowBy = 32;

  // Inserts by the source's current Audibility.
  void Add(TSoundSource* source);
  // Empties the list; freeMemory also gives back its memory.
  void Clear(bool freeMemory = false);
  void Remove(TSoundSource* source);

  int GetCount() const { return count_; }
  int GetCapacity() const { return int(items_.size()); }
  TSoundSource* Get(int index) const { return items_[size_t(index)]; }

private:
  std::vector<TSoundSource*> items_;  // its size is the capacity
  int count_ = 0;
};
