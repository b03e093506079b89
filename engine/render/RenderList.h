#pragma once
// A list of queued drawables sorted by their sort key (a distance from the camera). Kind 1
// sorts ascending (near first: the opaque list), kind 2 descending (far first: the transparent
// list), any other kind keeps insertion order. Among equal keys the item added last comes first.
//
// The list holds plain pointers without counting and owns nothing: an item must outlive the
// next Clear. Storage grows in steps of 32 records. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class IGeometry;

struct TRenderListItem {
  float key;
  IGeometry* item;
};

class TRenderList {
public:
  static constexpr uint8_t kUnsorted = 0;
  static constexpr uint8_t kAscending = 1;
  static constexpr uint8_t kDescending = 2;
  static constexpr int kGrowth = 32;

  explicit TRenderList(uint8_t kind) : kind_(kind) {}

  // Count := 0; with freeMemory the storage is released as well (capacity 0).
  void Clear(bool freeMemory);
  // Reads the item's sort key once and inserts it before every item of an equal key.
  void Add(IGeometry* item);

  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return capacity_; }
  uint8_t Kind() const { return kind_; }
  const TRenderListItem& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Where an item of this key goes: before every item of an equal key.
  int InsertionIndex(float key) const;

private:
  uint8_t kind_;
  int capacity_ = 0;
  std::vector<TRenderListItem> items_;
};
