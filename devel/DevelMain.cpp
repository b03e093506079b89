#include "devel/DevelMain.h"

#include "devel/DevelManager.h"
#include "devel/DevelSession.h"
#include "devel/RenderWin.h"
#include "engine/ProgramMain.h"

int RunDevelProgram(bool viewer, const std::string& buildLabel,
                    const std::function<std::unique_ptr<TDevelSession>()>& createSession) {
  TRootOptions options;
  options.devel = true;
  options.viewer = viewer;
  options.buildLabel = buildLabel;
  return RunProgram(
      options,
      [&createSession] {
        auto* manager = new TDevelManager();
        manager->SetSession(createSession());
        return manager;
      },
      [] { return std::make_unique<TRenderWin>(); });
}
