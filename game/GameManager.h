#pragma once
// The game's run manager. It owns the game's logic; until the game subsystems are present it
// only runs the frame loop without a scene.
#include "engine/RunManager.h"

class TGameManager : public IRunManager {
public:
  void Initialize() override;
  void Update(double dt) override;
  void UpdateInterface(double dt) override;
  void Load() override;
};
