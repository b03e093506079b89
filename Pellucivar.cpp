// The free-look viewer.
#include "core/BuildInfo.h"
#include "devel/BeachParty.h"
#include "devel/DevelMain.h"

int main() {
  // Runs the devel program with true, the build label and a TBeachParty factory.
  return RunDevelProgram(true, BuildLabel(), [] { return std::make_unique<TBeachParty>(); });
}
