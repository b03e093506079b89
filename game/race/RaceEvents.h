#pragma once
// Race events: what the race rules and the players tell the in-game display (countdown, start,
// gates, short notices). The event manager forwards each event to every registered listener,
// synchronously, in registration order; with no listener (the home dock) events are simply
// dropped. The ride's display hears them too, for the notices that are not the race's.
#include <vector>

#include "engine/scene/NonRefInterfacedObject.h"

class TCraftProxy;
class TCraftSkin;

// Notice codes.
enum : int {
  kNoticeTurboFired = 0,
  kNoticeTurboGained = 1,
  kNoticeTurboNotReady = 2,
  kNoticeLapCompleted = 3,
  kNoticePlaceGained = 4,
  kNoticePlaceLost = 5,
  // The game put the player's stranded craft back on the water by itself (not on R).
  kNoticeBackOnWater = 6,
};

class IRaceEventListener {
public:
  virtual void CountdownStarted() = 0;
  virtual void RaceStarted() = 0;
  // The human passed gate index (its number in the gate order); clean is false while the
  // human's penalty runs.
  virtual void CheckpointPassed(int index, bool clean) = 0;
  virtual void Notice(int code) = 0;

protected:
  ~IRaceEventListener() = default;
};

class ISkinUnlockListener {
public:
  virtual void SkinUnlocked(TCraftProxy& craft, TCraftSkin& skin) = 0;

protected:
  ~ISkinUnlockListener() = default;
};

class TEventManager : public TNonRefInterfacedObject, public IRaceEventListener {
public:
  // Listeners are not owned; one that leaves during a broadcast is not called again.
  void AddRaceListener(IRaceEventListener* listener);
  void RemoveRaceListener(IRaceEventListener* listener);
  int RaceListenerCount() const;

  void CountdownStarted() override;
  void RaceStarted() override;
  void CheckpointPassed(int index, bool clean) override;
  void Notice(int code) override;

  // Nothing registers for skin unlocks; the call is kept where unlocks happen.
  void SkinUnlocked(TCraftProxy& craft, TCraftSkin& skin);

private:
  template <class Call>
  void Broadcast(const Call& call);

  // Removal during a broadcast leaves a null hole, swept once the outermost broadcast ends.
  std::vector<IRaceEventListener*> raceListeners_;
  std::vector<ISkinUnlockListener*> skinListeners_;
  int broadcasting_ = 0;
};
