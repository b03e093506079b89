#pragma once
// The game's GUI on a small fixture "Gui" file (TestUI.xml: coloured boxes and text with every
// name the menus and the display look up), a race the display reads through a fake view, and
// the shipped craft catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Gui.h"
#include "game/race/Cup.h"
#include "game/GameState.h"
#include "game/interface/InterfaceManager.h"
#include "game/race/RaceView.h"

inline std::string FixtureUI() { return TEST_SOURCE_DIR "/TestUI.xml"; }

// The name of the control with the framework's focus, or "(nothing)".
inline std::string FocusedName(const TGuiFramework& framework) {
  const TGuiControl* c = framework.FocusedControl();
  return c ? c->Name() : "(nothing)";
}
inline std::string ShippedGameIni() { return TEST_SOURCE_DIR "/../../../data/data/Game.ini"; }

// A race as the display reads it; the test sets every answer.
class TFakeRaceView : public IRaceView {
public:
  TFakeRaceView() {
    race.laps = 3;
    race.SetTitle("Test Bay");
    race.SetThresholds(40, 35, 30);
  }
  uint8_t RaceState() const override { return state; }
  double RaceTime() const override { return time; }
  double CountdownLeft() const override { return countdown; }
  float SessionTime() const override { return sessionTime; }
  int GateCount() const override { return 0; }
  TCheckpoint* GetGate(int) const override { return nullptr; }
  int NextGateIndex(int index) const override { return index + 1; }
  TRace& Race() const override { return race; }
  int Laps() const override { return race.laps; }
  const TRaceResults& Results() const override { return results; }
  int HumanPlace() const override { return place; }
  int HumanLaps() const override { return laps; }
  float HumanLoss() const override { return loss; }
  bool HumanPenaltyRunning() const override { return false; }
  TVec3 HumanFrontPoint() const override { return {}; }

  uint8_t state = StateCountdown;
  double time = 0.0, countdown = 4.0;
  float sessionTime = 0.0f;
  mutable TRace race;
  TRaceResults results;
  int place = 1, laps = 0;
  float loss = 0.0f;
};

// Every image is a 512 x 512 texture without GL (the fixture's atlas: 256 frames of 32 x 32).
class TAtlasSizedTexture : public ITexture {
public:
  int32_t _AddRef() override { return ++count_; }
  int32_t _Release() override {
    const int32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }
  void Bind() override {}
  int GetWidth() override { return 512; }
  int GetHeight() override { return 512; }

private:
  int32_t count_ = 0;
};

class TAtlasLoader : public IGuiTextureLoader {
public:
  TAtlasLoader() { SetGuiTextureLoader(this); }
  ~TAtlasLoader() override { SetGuiTextureLoader(nullptr); }
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string&, const TGuiTextureOptions&) override { return Make(); }
  TRefPtr<ITexture> GetTexture(const std::string&) override { return Make(); }
  TRefPtr<ITexture> LoadTexture(const std::string&) override { return Make(); }

private:
  static TRefPtr<ITexture> Make() { return TRefPtr<ITexture>(new TAtlasSizedTexture()); }
};

// The interface manager on the fixture, with the shipped catalogue and a fresh cup; exit_yes
// is counted instead of ending the process.
struct TInterfaceRig {
  explicit TInterfaceRig(const std::string& file = FixtureUI()) : state(nullptr, nullptr, ShippedGameIni()) {
    RegisterGuiToolkitClasses();  // as at start-up (again: no change)
    state.ApplySkinUnlocks();
    gui.GameStateSource = [this] { return &state; };
    gui.HomeSource = [] { return nullptr; };
    gui.Terminate = [this] { ++terminations; };
    gui.Initialize(file);
  }
  // Frames of dt until the curtain reaches state (at most limit frames); the frames it took.
  int RunCurtainTo(int curtainState, double dt = 0.04, int limit = 1000) {
    int frames = 0;
    while (gui.CurtainState() != curtainState && frames < limit) {
      gui.Update(dt);
      ++frames;
    }
    return frames;
  }
  template <class T>
  T* Find(const std::string& frame, const std::string& name) {
    TGuiFrame* f = gui.Framework()->FindFrame(frame);
    return f ? dynamic_cast<T*>(f->FindComponent(name)) : nullptr;
  }

  TAtlasLoader loader;
  TFontManager fonts;
  TGameState state;
  TInterfaceManager gui;
  int terminations = 0;
};
