// The scene editor.
#include "core/BuildInfo.h"
#include "devel/DevelMain.h"
#include "devel/GameEditing.h"

int main() {
  // Same runner as the viewer, but with false and a TGameEditing factory.
  return RunDevelProgram(false, BuildLabel(), [] { return std::make_unique<TGameEditing>(); });
}
