#pragma once
// The water subsystem: the water base with its wave model and queries, the wave-frame cache
// and its generator, the ground-height hook of the beach waves, the two renderers (the
// projected-grid water and the simple water) with their textures and surroundings, boat wakes
// and spray.
#include "engine/water/BoatWake.h"
#include "engine/water/GroundHeight.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/SimpleWater.h"
#include "engine/water/SprayParticles.h"
#include "engine/water/WaterChoice.h"
#include "engine/water/WaterBase.h"
#include "engine/water/WaterMath.h"
#include "engine/water/WaterSurroundings.h"
#include "engine/water/WaterTextures.h"
#include "engine/water/WaveCache.h"
#include "engine/water/WaveGenerator.h"
