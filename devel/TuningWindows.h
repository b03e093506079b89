#pragma once
// The tools' two tuning windows behind the engine's Ctrl+Alt keys: D makes the lighting window
// ("Devel Win") on first use and shows it; W does the same for the water window
// ("WaterTuning"), only while the environment's water is projected-grid water. Shown windows
// join the tools' window host (ToolWindow.h), which draws them every frame.
//
// Changed values are not lost without a word: before the tool ends the user is asked whether
// to save them into the "Nature" file, and a signal writes them to an autosave beside it.
//
// Lifecycle: made by the devel manager once the engine exists; Install hooks the keys into the
// engine's devel state; freeing unhooks them (when that engine still runs) and frees the windows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devel/NatureTuning.h"

class TDevelWindow;
class TTuningWindow;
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

  // Whether either window holds values changed since they were last reset or saved.
  bool Modified() const { return !ChangedWindows().empty(); }
  // Before the tool ends (Esc, the render window's close button): true when it may. With
  // changes askSave decides: yes saves them into the "Nature" file (a save that fails shows
  // its error and keeps the tool running), no drops them, cancel keeps the tool running.
  bool MayLeave();
  // The program ends on a signal: changes are written into a copy of the "Nature" file beside
  // it (AutosaveName), never over it, and the name is logged. Never raises.
  void Interrupted();
  // The question on leaving with changes: 1 yes, 0 no, -1 cancel. Default: AskYesNoCancel with
  // the program's title.
  std::function<int(const std::string& question)> askSave;

private:
  std::vector<TTuningWindow*> ChangedWindows() const;

  std::unique_ptr<INatureTuning> natureTuning_;
  std::unique_ptr<IWaterTuning> waterTuning_;
  std::function<bool()> projectedGrid_;
  std::unique_ptr<TDevelWindow> lighting_;
  std::unique_ptr<TWaterTuningForm> water_;
  TEngine* engine_ = nullptr;
};
