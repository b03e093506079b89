/*
 * Forwards each race event to every registered listener through Broadcast, which counts nested
 * broadcasts in broadcasting_. A listener removed while any broadcast runs is nulled in place, so
 * indexes stay valid, and the holes are swept out when the outermost broadcast ends. Skin unlocks
 * go straight to skinListeners_ with no such guard.
 */
#include "game/race/RaceEvents.h"

#include <algorithm>

void TEventManager::AddRaceListener(IRaceEventListener* listener) {
  // Null is ignored. A listener added twice is called twice per event and needs two removals,
  // since removal takes only the first match.
  if (listener != nullptr) raceListeners_.push_back(listener);
}

void TEventManager::RemoveRaceListener(IRaceEventListener* listener) {
  auto it = std::find(raceListeners_.begin(), raceListeners_.end(), listener);
  if (it == raceListeners_.end()) return;
  if (broadcasting_ > 0)
    *it = nullptr;
  else
    raceListeners_.erase(it);
}

int TEventManager::RaceListenerCount() const {
  // Holes left by a removal during a broadcast are not counted.
  return int(std::count_if(raceListeners_.begin(), raceListeners_.end(),
                           [](IRaceEventListener* l) { return l != nullptr; }));
}

template <class Call>
void TEventManager::Broadcast(const Call& call) {
  ++broadcasting_;
  // Indexing, not iterators: a listener may add another during the call.
  for (size_t i = 0; i < raceListeners_.size(); ++i)
    if (IRaceEventListener* l = raceListeners_[i]) call(*l);
  if (--broadcasting_ == 0)
    std::erase(raceListeners_, nullptr);
}

void TEventManager::CountdownStarted() {
  Broadcast([](IRaceEventListener& l) { l.CountdownStarted(); });
}

void TEventManager::RaceStarted() {
  Broadcast([](IRaceEventListener& l) { l.RaceStarted(); });
}

void TEventManager::CheckpointPassed(int index, bool clean) {
  Broadcast([&](IRaceEventListener& l) { l.CheckpointPassed(index, clean); });
}

void TEventManager::Notice(int code) {
  Broadcast([&](IRaceEventListener& l) { l.Notice(code); });
}

void TEventManager::SkinUnlocked(TCraftProxy& craft, TCraftSkin& skin) {
  for (ISkinUnlockListener* l : skinListeners_) l->SkinUnlocked(craft, skin);
}
