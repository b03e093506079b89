#pragma once
// The tools' two tuning windows behind the engine's Ctrl+Alt keys: D makes the lighting window
// ("Devel Win") on first use and shows it; W does the same for the water window
// ("WaterTuning"), only while the environment's water is projected-grid water. Shown windows
// join the tools' window host (ToolWindow.h), which draws them every frame.
//
// Lifecycle: made by the devel manager once the engine exists; Install hooks the keys into the
// engine's devel state; freeing unhooks them (when that engine still runs) and frees the windows.
#include <functional>
#include <memory>

#include "devel/NatureTuning.h"

class TDevelWindow;
class TWaterTuningForm;
class TEngine;

class TTuningWindows {
public:
  // On the running environment.
  TTuningWindows();
  // On these (tests): projectedGrid says whether the water window may open.
  TTuningWindows(std::unique_ptr<INatureTuning> nature, std::unique_ptr<IWaterTuning> water,
                 std::function<bool()> projectedGrid);
  ~TTuningWindows();
  TTuningWindows(const TTuningWindows&) = delete;
  TTuningWindows& operator=(const TTuningWindows&) = delete;

  void Install(TEngine& engine);

  // What the keys do.
  void ShowLightingWindow();
  void ShowWaterTuning();

  // The windows made so far, or null.
  TDevelWindow* LightingWindow() const { return lighting_.get(); }
  TWaterTuningForm* WaterTuning() const { return water_.get(); }

private:
  std::unique_ptr<INatureTuning> natureTuning_;
  std::unique_ptr<IWaterTuning> waterTuning_;
  std::function<bool()> projectedGrid_;
  std::unique_ptr<TDevelWindow> lighting_;
  std::unique_ptr<TWaterTuningForm> water_;
  TEngine* engine_ = nullptr;
};
