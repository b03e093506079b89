/*
 * Makes a boat craft as a child scene node and hands it back through its IBoatCraft face.
 */
#include "game/craft/BoatCraft.h"

#include "engine/render/SolidObject.h"

TSceneObject* TBoatWaterCraft::CraftModel() { return GetModel(); }

IBoatCraft* LoadBoatWaterCraft(TSceneNode* parent, const std::string& nodeName, const std::string& fileName) {
  auto* craft = parent->CreateChild<TBoatWaterCraft>(nodeName);
  try {
    craft->LoadBoat(fileName, -1);
  } catch (...) {
    // Without this, a failed load would leave a half-built craft node under parent.
    parent->FreeChild(craft);
    throw;
  }
  return craft;
}
