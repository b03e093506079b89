#pragma once
// The engine's loaders for the scene builder: ".coll" collision shapes bound to the node's
// physical object, and ".phys" physical objects. Models join when the renderer has them.
#include "engine/scene/SceneBuilder.h"

void RegisterSceneLoaders(TSceneLoaders& loaders = SceneLoaders());
