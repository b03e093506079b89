/*
 * Picks one of the two water renderers and builds it: a missing shader-object or render-target
 * capability forces the simple water, and otherwise the ini switch decides.
 */
#include "engine/water/WaterChoice.h"

#include "engine/water/ProjGridWater.h"
#include "engine/water/SimpleWater.h"
#include "core/SettingsReader.h"
#include "platform/IniFile.h"

bool UseSimpleWater(const TIniFile& engineIni, bool shaderObjects, bool renderTargets) {
  // The ini is read only when both capabilities are present; a missing one decides first.
  return !shaderObjects || !renderTargets ||
         TSettingsReader(engineIni, "TNature.CreateWater").Bool("Water", "UseSimpleWater", false);
}

std::unique_ptr<TWaterBase> CreateWater(const TIniFile* engineIni, bool shaderObjects, bool renderTargets) {
  const bool simple = engineIni ? UseSimpleWater(*engineIni, shaderObjects, renderTargets) : !shaderObjects || !renderTargets;
  if (simple) return std::make_unique<TSimpleWater>();
  return std::make_unique<TProjGridWater>(engineIni);
}
