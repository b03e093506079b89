// The water renderers' test folder set-up (program folder, managers, camera), shared with the
// wake tests that draw on the real water.
#include "tests/engine/waterrender/WaterGL_support.cpp"
