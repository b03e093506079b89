/*
 * Keeps fixed lists of animatable objects and drives one list per Update call. Registering stores
 * the object with a reserved record that holds its list index. The entry owns the record, and the
 * object keeps a raw pointer to it, which is how IsManaged and UnregisterAnim find it. During a
 * pass, unregistering only blanks the slot, and the guard compacts the lists when the outermost
 * pass ends.
 */
#include "engine/scene/TimeManager.h"

#include "platform/Assert.h"
#include "platform/Exception.h"

#include <algorithm>

// Marks a pass as running and, when the outermost pass ends (normally or by an exception),
// removes the slots emptied meanwhile: until then an index loop may still be walking them.
class TTimeManager::TUpdateGuard {
public:
  // Depth counts nested passes, so an Animate that runs Update on another list does not trigger
  // compaction early.
  explicit TUpdateGuard(TTimeManager& tm) : tm_(tm) { ++tm_.updateDepth_; }
  ~TUpdateGuard() {
    if (--tm_.updateDepth_ == 0) tm_.RemoveEmptySlots();
  }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  TTimeManager& tm_;
};

TTimeManager::~TTimeManager() { Clear(); }

std::vector<TTimeManager::TEntry>& TTimeManager::List(int listIndex) {
  ENGINE_ASSERT(listIndex >= 0 && listIndex < ListCount);
  return lists_[listIndex];
}

const std::vector<TTimeManager::TEntry>& TTimeManager::List(int listIndex) const {
  ENGINE_ASSERT(listIndex >= 0 && listIndex < ListCount);
  return lists_[listIndex];
}

void TTimeManager::RegisterAnim(IAnimable* anim, int listIndex) {
  ENGINE_ASSERT(anim != nullptr);
  std::vector<TEntry>& list = List(listIndex);
  // The reserved pointer is the membership mark, so an object can sit in only one list.
  if (anim->GetAnimReserved())
    throw EEngineError("TAnimationManager.RegisterAnim: object already managed. ");
  auto reserved = std::make_unique<TAnimableReserved>();
  reserved->ListIndex = uint8_t(listIndex);
  TAnimableReserved* raw = reserved.get();
  list.push_back({anim, std::move(reserved)});
  // The object is marked only after its entry is stored, so a failing push_back leaves it
  // unmanaged rather than pointing at a freed record.
  anim->SetAnimReserved(raw);
}

bool TTimeManager::IsManaged(IAnimable* anim) const {
  return anim != nullptr && anim->GetAnimReserved() != nullptr;
}

void TTimeManager::UnregisterAnim(IAnimable* anim) {
  if (!IsManaged(anim)) return;
  const int listIndex = anim->GetAnimReserved()->ListIndex;
  anim->SetAnimReserved(nullptr);
  std::vector<TEntry>& list = List(listIndex);
  // Erasing here would shift later entries under a running index loop. The slot is nulled instead,
  // and RemoveEmptySlots removes it later.
  if (IsUpdating()) {
    bool found = false;
    for (TEntry& e : list)
      if (e.Anim == anim) {
        e.Anim = nullptr;
        e.Reserved.reset();
        found = true;
      }
    ENGINE_ASSERT(found);
  } else {
    auto it = std::find_if(list.begin(), list.end(), [anim](const TEntry& e) { return e.Anim == anim; });
    ENGINE_ASSERT(it != list.end());
    list.erase(it);
  }
  changed_ = true;
}

void TTimeManager::Update(int listIndex, float deltaTime) {
  std::vector<TEntry>& list = List(listIndex);
  if (paused_) return;
  TUpdateGuard guard(*this);
  // The count is fixed at the start, so objects registered mid-pass wait for the next Update. For
  // example, with three entries, a fourth added during Animate is skipped.
  const size_t count = list.size();
  // The list may grow (registration) or be emptied (Clear) while Animate runs: index and
  // re-check the size every time, never hold a reference into it across a call.
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    changed_ = false;
    if (IAnimable* anim = list[i].Anim) anim->Animate(-1, deltaTime);
  }
}

void TTimeManager::RemoveEmptySlots() {
  for (auto& list : lists_)
    std::erase_if(list, [](const TEntry& e) { return e.Anim == nullptr; });
}

void TTimeManager::Clear() {
  for (auto& list : lists_) {
    for (TEntry& e : list)
      if (e.Anim) e.Anim->SetAnimReserved(nullptr);
    list.clear();
  }
}

int TTimeManager::GetCount(int listIndex) const { return int(List(listIndex).size()); }

IAnimable* TTimeManager::GetAnim(int listIndex, int index) const {
  const std::vector<TEntry>& list = List(listIndex);
  ENGINE_ASSERT(index >= 0 && index < int(list.size()));
  // Null for a slot emptied during a pass.
  return list[size_t(index)].Anim;
}
