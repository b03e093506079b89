#pragma once
// The environment subsystem: the sun, fog, sky cube map, sky model, lens flare and water of
// one time of day, built from a "Nature" file.
#include "engine/environment/LensFlare.h"
#include "engine/environment/Nature.h"
#include "engine/environment/NatureFile.h"
#include "engine/environment/NatureServices.h"
#include "engine/environment/Sky.h"
