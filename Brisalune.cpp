// The game.
#include "engine/ProgramMain.h"
#include "game/GameManager.h"
#include "game/GameWin.h"

int main() {
  TRootOptions options;
  // The runner gets factories for the game manager and the window; its result becomes the exit
  // status.
  return RunProgram(
      options, [] { return new TGameManager(); }, [] { return std::make_unique<TGameWin>(); });
}
