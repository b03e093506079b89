/*
 * Holds the one process-wide surroundings instance. The constructor wires the spray, particle and
 * wake passes to their global drawers, and a reset assigns a freshly built default.
 */
#include "engine/water/WaterSurroundings.h"

#include "engine/render/Particles.h"
#include "engine/water/BoatWake.h"
#include "engine/water/SprayParticles.h"

namespace {
TWaterSurroundings surroundings;
}

TWaterSurroundings::TWaterSurroundings()
    : QueueSpray(&DrawAllSprayParticles), QueueParticles(&QueueParticleSystems), DrawAllWakes(&::DrawAllWakes) {}

TWaterSurroundings& WaterSurroundings() { return surroundings; }
void ResetWaterSurroundings() { surroundings = TWaterSurroundings{}; }
