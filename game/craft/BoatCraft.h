#pragma once
// The craft a boat object of a game scene shows: a water craft loaded from the object's "Boat"
// file, made as a child of the scene's root. It is the default craft loader of boat objects.
#include <string>

#include "game/scene/GameObjects.h"
#include "game/craft/WaterCraft.h"

class TBoatWaterCraft final : public TWaterCraft, public IBoatCraft {
public:
  explicit TBoatWaterCraft(std::string name) : TWaterCraft(std::move(name)) {}

  TSceneNode* CraftNode() override { return this; }
  int SkinCount() const override { return TWaterCraft::SkinCount(); }
  std::string SkinName(int index) const override { return TWaterCraft::SkinName(index); }
  void UseSkin(int index) override { TWaterCraft::UseSkin(index); }
  void UseSkinByName(const std::string& id) override { TWaterCraft::UseSkinByName(id); }
  TSceneObject* CraftModel() override;
};

// Creates the craft node nodeName under parent and loads fileName into it with no skin; a
// failed load frees the node again and passes the error on.
IBoatCraft* LoadBoatWaterCraft(TSceneNode* parent, const std::string& nodeName, const std::string& fileName);
