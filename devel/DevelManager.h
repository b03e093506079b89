#pragma once
// The tools' run manager: runs one devel session. Until the sessions are present it only
// runs the frame loop without a scene.
#include "engine/RunManager.h"

class TDevelManager : public IRunManager {
public:
  void Initialize() override;
  void Update(double dt) override;
  void UpdateInterface(double dt) override;
  void Load() override;
};
