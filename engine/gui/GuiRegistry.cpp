/*
 * Keeps a heap vector of name and class pairs, sorted without letter case. It is created on the
 * first registration and deleted when the last entry leaves. Lookups binary-search with Locate and
 * confirm with Matches. Registering a name that exists is ignored, removing an unknown name
 * throws, and lookup by class is a linear scan. The toolkit list is added and removed as a group.
 */
#include "engine/gui/GuiRegistry.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiEdit.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/Minimap.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/TextSprite.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
using TEntry = std::pair<std::string, const TGuiComponentClass*>;
// Sorted by name without letter case; absent while empty.
std::unique_ptr<std::vector<TEntry>> gRegistry;

std::vector<TEntry>::iterator Locate(std::string_view name) {
  // The vector must exist; every caller checks or creates it first.
  return std::lower_bound(gRegistry->begin(), gRegistry->end(), name,
                          [](const TEntry& e, std::string_view n) { return CompareText(e.first, n) < 0; });
}

bool Matches(std::vector<TEntry>::iterator it, std::string_view name) {
  // lower_bound only gives the first entry not less than name, so equality is confirmed here,
  // ignoring case.
  return it != gRegistry->end() && SameText(it->first, name);
}

const TGuiComponentClass* const kToolkitClasses[] = {
    &TGuiComponent::StaticClass(),  &TTransformableGuiComponent::StaticClass(),
    &TGuiControl::StaticClass(),    &TGuiFrame::StaticClass(),
    &TAbstractSprite::StaticClass(), &TSprite::StaticClass(),
    &TFrameSprite::StaticClass(),   &TTextSprite::StaticClass(),
    &TGuiEdit::StaticClass(),       &TGuiButton::StaticClass(),
    &TGuiTextButton::StaticClass(), &TMinimap::StaticClass(),
};
}  // namespace

void RegisterGuiComponentClass(const std::string& name, const TGuiComponentClass& componentClass) {
  if (!gRegistry) gRegistry = std::make_unique<std::vector<TEntry>>();
  auto it = Locate(name);
  // A repeated name, in any letter case, keeps the class registered first.
  if (Matches(it, name)) return;
  // Inserting at the lower bound keeps the vector sorted.
  gRegistry->insert(it, {name, &componentClass});
}

void UnRegisterGuiComponentClass(const std::string& name) {
  if (!gRegistry) throw EEngineError(Format("failed UnRegisterGuiComponentClass: %s", name.c_str()));
  auto it = Locate(name);
  if (!Matches(it, name)) throw EEngineError(Format("failed UnRegisterGuiComponentClass: %s", name.c_str()));
  gRegistry->erase(it);
  // The registry goes back to absent, as it was before the first registration.
  if (gRegistry->empty()) gRegistry.reset();
}

const TGuiComponentClass* FindGuiComponentClass(std::string_view name) {
  if (!gRegistry) return nullptr;
  auto it = Locate(name);
  return Matches(it, name) ? it->second : nullptr;
}

std::string GetGuiComponentClassName(const TGuiComponentClass& componentClass) {
  if (gRegistry)
    for (const TEntry& e : *gRegistry)
      if (e.second == &componentClass) return e.first;
  return {};
}

void RegisterGuiToolkitClasses() {
  for (const TGuiComponentClass* c : kToolkitClasses) RegisterGuiComponentClass(c->Name(), *c);
}

void UnRegisterGuiToolkitClasses() {
  for (const TGuiComponentClass* c : kToolkitClasses)
    if (FindGuiComponentClass(c->Name()) == c) UnRegisterGuiComponentClass(c->Name());
}
