#pragma once
// The in-game display of a running session: elements bound to the "HUD" frame of the game's GUI
// and timed effects. The race display also listens to the race events.
//
// Lifecycle: made by the interface manager for a session (ShowRace/Ride/TrialInterface), given
// its player, attached to "HUD" (which adds the elements), shown, updated once per rendered
// frame, freed by the manager's next DropDisplay. The display owns its elements and effects.
// What it reads of a race comes through IRaceView: the running session by default, or the
// one handed to SetRaceView (tests). Main thread only.
#include <memory>
#include <vector>

#include "game/interface/InterfaceEffects.h"
#include "game/interface/InterfaceElements.h"
#include "game/race/RaceEvents.h"

class IRaceView;
class TEventManager;
class TGameScene;
class TGuiComponent;
class THumanPlayer;

class TGameInterface {
public:
  explicit TGameInterface(TGameScene* scene) : scene_(scene) {}
  virtual ~TGameInterface();
  TGameInterface(const TGameInterface&) = delete;
  TGameInterface& operator=(const TGameInterface&) = delete;

  virtual void ElementAdded(TInterfaceElement& element) { (void)element; }
  // Restores the implicit visibility of the component's descendants.
  virtual void Attach(TGuiComponent& component);
  virtual void Show();
  virtual void Hide();
  // Hide, then stop (giving back what they changed) and free every effect, and free every
  // element. Freeing the display stops its effects too.
  virtual void Clear();
  virtual void Update(double dt);

  // Made for this display, appended, announced (ElementAdded), shown when the display is.
  template <class T>
  T& AddElement() {
    auto element = std::make_unique<T>(*this);
    T& ref = *element;
    elements_.push_back(std::move(element));
    ElementAdded(ref);
    if (visible_) ref.Show();
    return ref;
  }
  // Made and appended, not started.
  template <class T>
  T& AddEffect() {
    auto effect = std::make_unique<T>(*this);
    T& ref = *effect;
    effect->Init();
    effects_.push_back(std::move(effect));
    return ref;
  }
  // Takes the effect out of the list; it is freed once no update runs through the list.
  void RemoveEffect(TInterfaceEffect* effect);
  // Stops every running effect, the latest first, and frees them all.
  void StopEffects();

  // Clear, then the results screen alone on "HUD".
  TResultsElement& ShowResults();

  THumanPlayer* Player() const { return player_; }
  // A null player is a programming error.
  void SetPlayer(THumanPlayer* player);
  TGameScene* Scene() const { return scene_; }
  bool Visible() const { return visible_; }
  TGuiComponent* Hud() const { return hud_; }
  int ElementCount() const { return int(elements_.size()); }
  int EffectCount() const { return int(effects_.size()); }
  TInterfaceEffect& Effect(int index) const { return *effects_.at(size_t(index)); }

  // The race as the display reads it: the handed view, else the running session when it is one.
  IRaceView* RaceView() const;
  void SetRaceView(IRaceView* view) { raceView_ = view; }

protected:
  TGuiComponent* hud_ = nullptr;

private:
  void FreeRemoved();

  TGameScene* scene_;
  THumanPlayer* player_ = nullptr;
  IRaceView* raceView_ = nullptr;
  std::vector<std::unique_ptr<TInterfaceElement>> elements_;
  std::vector<std::unique_ptr<TInterfaceEffect>> effects_;
  std::vector<std::unique_ptr<TInterfaceEffect>> removed_;
  int updating_ = 0;
  bool visible_ = false;
};

// A display on "HUD" that hears the race events while it is shown, and shows the notices meant
// for any session (the craft put back on the water) as a line of text.
class TListeningInterface : public TGameInterface, public IRaceEventListener {
public:
  using TGameInterface::TGameInterface;
  ~TListeningInterface() override;
  void ElementAdded(TInterfaceElement& element) override;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Hide() override;
  void Clear() override;

  void CountdownStarted() override {}
  void RaceStarted() override {}
  void CheckpointPassed(int, bool) override {}
  void Notice(int code) override;

  // The event manager listened to: the game manager's by default.
  void SetEvents(TEventManager* events) { events_ = events; }
  TNoticeElement* NoticeElement() const { return notice_; }

protected:
  TEventManager* Events() const;

private:
  TEventManager* events_ = nullptr;
  bool listening_ = false;
  TNoticeElement* notice_ = nullptr;
};

class TRaceInterface : public TListeningInterface {
public:
  using TListeningInterface::TListeningInterface;
  void Attach(TGuiComponent& component) override;
  void Clear() override;

  void CountdownStarted() override;
  void CheckpointPassed(int index, bool clean) override;
  void Notice(int code) override;

  TRaceElement* RaceElement() const { return race_; }
  TTurboElement* TurboElement() const { return turbo_; }
  TCheckpointElement* CheckpointElement() const { return checkpoint_; }

private:
  TRaceElement* race_ = nullptr;
  TTurboElement* turbo_ = nullptr;
  TCheckpointElement* checkpoint_ = nullptr;
};

class TRideInterface : public TListeningInterface {
public:
  using TListeningInterface::TListeningInterface;
  void Attach(TGuiComponent& component) override;
};

class TTrialInterface : public TGameInterface {
public:
  using TGameInterface::TGameInterface;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Hide() override;
  void Clear() override;
  TCheckpointElement* CheckpointElement() const { return checkpoint_; }

private:
  TCheckpointElement* checkpoint_ = nullptr;
};
