#pragma once
// The main block shared by the three programs: unit initialization, the application object,
// the root, the run manager, the engine on the main form, the message loop. The process then
// ends without freeing anything; an exception that escapes reaches the console's handler.
#include <functional>
#include <memory>

#include "engine/Root.h"

class IRunManager;
class TMainForm;

int RunProgram(const TRootOptions& options, const std::function<IRunManager*()>& createRunManager,
               const std::function<std::unique_ptr<TMainForm>()>& createMainForm);
