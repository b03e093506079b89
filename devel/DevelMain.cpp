/*
 * Wires a tool into RunProgram: the root options mark a devel run and carry the viewer flag and
 * build label, the manager factory attaches the tool's session, and the window factory makes the
 * render window.
 */
#include "devel/DevelMain.h"

#include "devel/DevelManager.h"
#include "devel/DevelSession.h"
#include "devel/RenderWin.h"
#include "engine/ProgramMain.h"

TRootOptions DevelRootOptions(bool viewer, const std::string& buildLabel) {
  TRootOptions options;
  options.devel = true;
  options.viewer = viewer;
  options.buildLabel = buildLabel;
  return options;
}

int RunDevelProgram(bool viewer, const std::string& buildLabel,
                    const std::function<std::unique_ptr<TDevelSession>()>& createSession) {
  return RunProgram(
      DevelRootOptions(viewer, buildLabel),
      [&createSession] {
        auto* manager = new TDevelManager();
        manager->SetSession(createSession());
        return manager;
      },
      [] { return std::make_unique<TRenderWin>(); });
}
