// The scene editor.
#include "devel/DevelMain.h"
#include "devel/GameEditing.h"

int main() {
  return RunDevelProgram(false, "Build apr 29. 2008", [] { return std::make_unique<TGameEditing>(); });
}
