#pragma once
// The engine's loaders for the scene builder: ".sob" models, ".coll" collision shapes bound to
// the node's physical object, and ".phys" physical objects.
#include "engine/scene/SceneBuilder.h"

void RegisterSceneLoaders(TSceneLoaders& loaders = SceneLoaders());
