#include "devel/TuningWindows.h"

#include "devel/DevelWindow.h"
#include "devel/WaterTuning.h"
#include "engine/Engine.h"

TTuningWindows::TTuningWindows()
    : TTuningWindows(std::make_unique<TEngineNatureTuning>(), std::make_unique<TEngineWaterTuning>(),
                     HasProjectedGridWater) {}

TTuningWindows::TTuningWindows(std::unique_ptr<INatureTuning> nature, std::unique_ptr<IWaterTuning> water,
                               std::function<bool()> projectedGrid)
    : natureTuning_(std::move(nature)), waterTuning_(std::move(water)), projectedGrid_(std::move(projectedGrid)) {}

TTuningWindows::~TTuningWindows() {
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
  devel.projectedGridWater = projectedGrid_;
}

void TTuningWindows::ShowLightingWindow() {
  if (!lighting_) lighting_ = std::make_unique<TDevelWindow>(*natureTuning_);
  lighting_->Show();
}

void TTuningWindows::ShowWaterTuning() {
  if (projectedGrid_ && !projectedGrid_()) return;
  if (!water_) water_ = std::make_unique<TWaterTuningForm>(*waterTuning_);
  water_->Show();
}
