/*
 * Owns the two tuning windows and their tuning back ends, makes each window on its first request,
 * and wires the engine's devel hooks to them. Install stores lambdas that capture this in the
 * engine's devel state; the destructor clears them, but only while that engine is still the
 * running one. MayLeave and Interrupted both start from ChangedWindows: MayLeave asks once and
 * then saves through each window's Save button. Interrupted writes one autosave per distinct
 * Nature file and logs failures instead of throwing them.
 */
#include "devel/TuningWindows.h"

#include <algorithm>
#include <filesystem>

#include "core/Console.h"
#include "devel/Autosave.h"
#include "devel/DevelWindow.h"
#include "devel/ImGuiDialogs.h"
#include "devel/WaterTuning.h"
#include "engine/Engine.h"
#include "engine/environment/NatureFile.h"
#include "platform/Application.h"
#include "platform/Format.h"

// Uses the engine adapters, with HasProjectedGridWater as the check that gates the water window.
TTuningWindows::TTuningWindows()
    : TTuningWindows(std::make_unique<TEngineNatureTuning>(), std::make_unique<TEngineWaterTuning>(),
                     HasProjectedGridWater) {}

TTuningWindows::TTuningWindows(std::unique_ptr<INatureTuning> nature, std::unique_ptr<IWaterTuning> water,
                               std::function<bool()> projectedGrid)
    : natureTuning_(std::move(nature)), waterTuning_(std::move(water)), projectedGrid_(std::move(projectedGrid)) {
  // The dialog title falls back to an empty string when no application exists.
  askSave = [](const std::string& question) {
    return AskYesNoCancel(HasApplication() ? Application().Title() : std::string(), question);
  };
}

TTuningWindows::~TTuningWindows() {
  // The hooks are cleared only on the engine Install was given; if a different engine runs now,
  // its hooks are left alone.
  if (engine_ && Engine() == engine_) {
    TDevelState& devel = engine_->Devel();
    devel.showLightingWindow = nullptr;
    devel.showWaterTuning = nullptr;
    devel.projectedGridWater = nullptr;
  }
}

void TTuningWindows::Install(TEngine& engine) {
  engine_ = &engine;
  TDevelState& devel = engine.Devel();
  devel.showLightingWindow = [this] { ShowLightingWindow(); };
  devel.showWaterTuning = [this] { ShowWaterTuning(); };
  // Copied, so the devel state asks the same question that gates ShowWaterTuning.
  devel.projectedGridWater = projectedGrid_;
}

void TTuningWindows::ShowLightingWindow() {
  // The windows are declared after the back ends they are given, so they are destroyed before
  // them.
  if (!lighting_) lighting_ = std::make_unique<TDevelWindow>(*natureTuning_);
  lighting_->Show();
}

void TTuningWindows::ShowWaterTuning() {
  // An empty projectedGrid_ lets the window open without a check; a false answer shows nothing,
  // not even a window made earlier.
  if (projectedGrid_ && !projectedGrid_()) return;
  if (!water_) water_ = std::make_unique<TWaterTuningForm>(*waterTuning_);
  water_->Show();
}

std::vector<TTuningWindow*> TTuningWindows::ChangedWindows() const {
  std::vector<TTuningWindow*> changed;
  // The lighting window comes first when both changed, which MayLeave relies on through
  // changed[0].
  if (lighting_ && lighting_->Modified()) changed.push_back(lighting_.get());
  if (water_ && water_->Modified()) changed.push_back(water_.get());
  return changed;
}

bool TTuningWindows::MayLeave() {
  const std::vector<TTuningWindow*> changed = ChangedWindows();
  if (changed.empty()) return true;
  // Two entries can only mean both windows; with one, comparing it to lighting_ gives its name.
  const std::string what = changed.size() == 2 ? "lighting and water" : changed[0] == lighting_.get() ? "lighting" : "water";
  const std::string file = std::filesystem::path(changed[0]->NatureFile()).filename().string();
  // Without askSave the answer is -1, so leaving is refused whenever there are changes.
  const int answer = askSave ? askSave(Format("Save the %s tuning into \"%s\"?", what.c_str(), file.c_str())) : -1;
  if (answer < 0) return false;
  if (answer == 0) return true;
  // Saving stops at the first failure and keeps the tool running; a window saved before that
  // failure stays saved.
  for (TTuningWindow* window : changed)
    if (!window->PressSave()) return false;
  return true;
}

void TTuningWindows::Interrupted() {
  const std::vector<TTuningWindow*> changed = ChangedWindows();
  // Both windows tune the environment of one "Nature" file: one autosave holds both.
  std::vector<std::string> done;
  // Every changed window sharing a file is written into one document, so each file is loaded and
  // saved once.
  for (TTuningWindow* first : changed) {
    const std::string file = first->NatureFile();
    if (std::find(done.begin(), done.end(), file) != done.end()) continue;
    done.push_back(file);
    try {
      const std::unique_ptr<TNatureDocument> doc = LoadNatureDocument(file);
      for (TTuningWindow* window : changed)
        if (window->NatureFile() == file) window->WriteInto(*doc);
      const std::string name = AutosaveName(doc->FileName());
      // SaveAs writes under the autosave name, so the Nature file itself is not overwritten.
      doc->SaveAs(name);
      ConsoleLog("Tools", "Unsaved tuning written to " + name);
    } catch (const std::exception& error) {
      ConsoleLog("Tools", std::string("Unsaved tuning lost: ") + error.what());
    }
  }
}
