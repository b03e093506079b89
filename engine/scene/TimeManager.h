#pragma once
// Animates registered objects from the frame loop. Three lists: list 0 runs once per rendered
// frame with the frame time, list 1 once per logic step, list 2 once per physics step.
//
// Objects may register and unregister themselves or others from inside Animate:
//  - the number of entries of a pass is fixed at its start, so an object registered during a
//    pass is first animated in the next pass;
//  - an object unregistered during a pass is not animated again; its slot is emptied and the
//    empty slots are removed when the pass ends (also when Animate throws).
// The manager does not own the objects (an object unregisters itself before it dies); it owns
// their TAnimableReserved records. Owned by the engine; main thread only.
#include "engine/scene/Animable.h"

#include <memory>
#include <vector>

class TTimeManager {
public:
  static constexpr int ListCount = 3;
  static constexpr int FrameList = 0;
  static constexpr int LogicList = 1;
  static constexpr int PhysicsList = 2;

  TTimeManager() = default;
  // Clear.
  ~TTimeManager();
  TTimeManager(const TTimeManager&) = delete;
  TTimeManager& operator=(const TTimeManager&) = delete;

  // Appends anim to list listIndex (0..2) with a new record. An object that already has a
  // record raises EEngineError "TAnimationManager.RegisterAnim: object already managed. ".
  void RegisterAnim(IAnimable* anim, int listIndex);
  // anim is not null and has a record.
  bool IsManaged(IAnimable* anim) const;
  // Nothing when anim is not managed. Otherwise frees its record, sets it to null and takes anim
  // out of its list (during a pass: empties its slots). Sets the changed flag.
  void UnregisterAnim(IAnimable* anim);
  // One pass over list listIndex: Animate(-1, deltaTime) on every entry, in list order. Nothing
  // while paused.
  void Update(int listIndex, float deltaTime);
  // Every object loses its record; the lists are emptied.
  void Clear();

  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsUpdating() const { return updateDepth_ > 0; }
  // Set by UnregisterAnim; cleared before each entry of a pass.
  bool IsChanged() const { return changed_; }

  // Slots of a list, including slots emptied during a running pass.
  int GetCount(int listIndex) const;
  // The object in a slot (null for an emptied slot).
  IAnimable* GetAnim(int listIndex, int index) const;

private:
  struct TEntry {
    IAnimable* Anim;
    std::unique_ptr<TAnimableReserved> Reserved;
  };
  class TUpdateGuard;

  std::vector<TEntry>& List(int listIndex);
  const std::vector<TEntry>& List(int listIndex) const;
  void RemoveEmptySlots();

  bool changed_ = false;
  bool paused_ = false;
  std::vector<TEntry> lists_[ListCount];
  // Passes in progress (a pass may run another list's pass from inside Animate).
  int updateDepth_ = 0;
};
