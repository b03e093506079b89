// The free-look viewer.
#include "devel/DevelMain.h"
#include "devel/DevelSession.h"

int main() {
  // Until the viewer's own session exists, it flies over an empty scene.
  return RunDevelProgram(true, "Build apr 2008", [] { return std::make_unique<TFreeFlySession>(); });
}
