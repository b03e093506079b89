// The scene editor.
#include "devel/DevelMain.h"
#include "devel/DevelSession.h"

int main() {
  // Until the editor's own session exists, it flies over an empty scene.
  return RunDevelProgram(false, "Build apr 29. 2008", [] { return std::make_unique<TFreeFlySession>(); });
}
