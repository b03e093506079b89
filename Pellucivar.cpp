// The free-look viewer.
#include "devel/BeachParty.h"
#include "devel/DevelMain.h"

int main() {
  return RunDevelProgram(true, "Build apr 2008", [] { return std::make_unique<TBeachParty>(); });
}
