#pragma once
// A growable array of untyped item pointers kept sorted by a compare function.
#include <vector>

// Compare(existing, item): negative, zero or positive.
using TSortedListCompare = int (*)(void* existing, void* item);

class TSortedList {
 public:
  // compare may be null: items are then appended in order of addition.
  explicit TSortedList(TSortedListCompare compare = nullptr);
  ~TSortedList();
  TSortedList(const TSortedList&) = delete;
  TSortedList& operator=(const TSortedList&) = delete;

  // Inserts item before the first existing item that compares >= 0 with it, so a new item goes
  // before its equals; without a compare function it is appended. A full array grows by 32.
  void Add(void* item);
  // Index must be below Count() (asserted).
  void* GetItem(int index) const;
  void* operator[](int index) const { return GetItem(index); }
  int Count() const { return int(items_.size()); }
  int Capacity() const { return int(items_.capacity()); }
  // Count := 0; with freeMemory the array is released and the capacity becomes 0.
  // The list never frees its items.
  void Clear(bool freeMemory);

 private:
  TSortedListCompare compare_;
  std::vector<void*> items_;
};
