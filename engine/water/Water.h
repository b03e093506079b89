#pragma once
// The water subsystem: the water base with its wave model and queries, the wave-frame cache
// and its generator, the ground-height hook of the beach waves, boat wakes and spray.
#include "engine/water/BoatWake.h"
#include "engine/water/GroundHeight.h"
#include "engine/water/SprayParticles.h"
#include "engine/water/WaterBase.h"
#include "engine/water/WaveCache.h"
#include "engine/water/WaveGenerator.h"
