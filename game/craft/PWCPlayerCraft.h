#pragma once
// The jet ski as a player's craft (PlayerCraft.h). The player owns its craft through this:
// freeing it frees the craft's node, with its model, body and spray, from wherever it was
// placed (a craft made without parent is held here).
#include <memory>

#include "game/craft/PersonalWaterCraft.h"
#include "game/craft/PlayerCraft.h"

class TPWCPlayerCraft : public IPlayerCraft {
public:
  // A craft placed under its parent already (the session's scene); the parent keeps the node
  // until this goes. Raises EEngineError "TPWCPlayerCraft: craft has no power boat" for a
  // craft without body (not loaded).
  explicit TPWCPlayerCraft(TPersonalWaterCraft& Craft);
  // A parentless craft, held here.
  explicit TPWCPlayerCraft(std::unique_ptr<TPersonalWaterCraft> Craft);
  ~TPWCPlayerCraft() override;

  TPersonalWaterCraft& Craft() const { return *craft_; }
  TSceneNode& Node() override { return *craft_; }
  TPowerBoat& PowerBoat() override { return *craft_->GetPowerBoat(); }
  float GetSteering() const override { return craft_->GetSteering(); }
  void SetSteering(float Value) override { craft_->SetSteering(Value); }
  bool Boost(float Seconds) override { return craft_->Boost(Seconds); }
  TCollisionApprox* Collision() override { return craft_->GetCollision(); }

private:
  TPersonalWaterCraft* craft_;
  std::unique_ptr<TPersonalWaterCraft> owned_;
};
