// The free-look viewer: a devel build of the engine.
#include "devel/DevelManager.h"
#include "devel/RenderWin.h"
#include "engine/ProgramMain.h"

int main() {
  TRootOptions options;
  options.devel = true;
  options.buildLabel = "Build apr 2008";
  return RunProgram(
      options, [] { return new TDevelManager(); }, [] { return std::make_unique<TRenderWin>(); });
}
