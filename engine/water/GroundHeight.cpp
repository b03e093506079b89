/*
 * Stores one non-owned ground source pointer; each set replaces it.
 */
#include "engine/water/GroundHeight.h"

namespace {
IGroundHeight* groundSource = nullptr;
}

IGroundHeight* GroundHeightSource() { return groundSource; }
void SetGroundHeightSource(IGroundHeight* source) { groundSource = source; }
