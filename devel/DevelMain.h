#pragma once
// The tools' main block: the root, the devel manager with the tool's session, the render
// window. `viewer` is the one thing that tells the viewer from the editor.
#include <functional>
#include <memory>
#include <string>

#include "engine/Root.h"

class TDevelSession;

// The root options of a tool.
TRootOptions DevelRootOptions(bool viewer, const std::string& buildLabel);

int RunDevelProgram(bool viewer, const std::string& buildLabel,
                    const std::function<std::unique_ptr<TDevelSession>()>& createSession);
