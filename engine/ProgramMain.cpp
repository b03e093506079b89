#include "engine/ProgramMain.h"

#include <unistd.h>

#include "core/Console.h"
#include "engine/MainForm.h"
#include "engine/RunManager.h"
#include "platform/Application.h"

int RunProgram(const TRootOptions& options, const std::function<IRunManager*()>& createRunManager,
               const std::function<std::unique_ptr<TMainForm>()>& createMainForm) {
  try {
    InitializeUnits();
    Application().Initialize();
    // The root, the run manager and what they own live until the process ends.
    TRoot* root = new TRoot(options);
    root->SetRunManager(createRunManager());
    root->InitEngine(createMainForm());
    root->Run();
  } catch (...) {
    // The report's box on the desktop, not on a changed display mode.
    RestoreDisplayMode();
    HandleCurrentException();
  }
  // Ends without freeing: the log is already on disk line by line. A full-screen start gives
  // the desktop its mode back first.
  RestoreDisplayMode();
  _exit(Application().ExitCode());
}
