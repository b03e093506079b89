/*
 * Wraps a jet ski that has a power boat as a player craft. On destruction it frees a borrowed
 * craft from its parent, while an owned craft goes with owned_.
 */
#include "game/craft/PWCPlayerCraft.h"

#include "platform/Exception.h"

namespace {

TPersonalWaterCraft& Checked(TPersonalWaterCraft* Craft) {
  if (!Craft || !Craft->GetPowerBoat()) throw EEngineError("TPWCPlayerCraft: craft has no power boat");
  return *Craft;
}

}  // namespace

TPWCPlayerCraft::TPWCPlayerCraft(TPersonalWaterCraft& Craft) : craft_(&Checked(&Craft)) {}

TPWCPlayerCraft::TPWCPlayerCraft(std::unique_ptr<TPersonalWaterCraft> Craft)
    : craft_(&Checked(Craft.get())), owned_(std::move(Craft)) {}

TPWCPlayerCraft::~TPWCPlayerCraft() {
  if (!owned_ && craft_->GetParent()) craft_->GetParent()->FreeChild(craft_);
}
