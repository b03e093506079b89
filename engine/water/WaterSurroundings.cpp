#include "engine/water/WaterSurroundings.h"

namespace {
TWaterSurroundings surroundings;
}

TWaterSurroundings& WaterSurroundings() { return surroundings; }
void ResetWaterSurroundings() { surroundings = TWaterSurroundings{}; }
