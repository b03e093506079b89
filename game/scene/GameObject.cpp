/*
 * Carries a game object through its life in the scene. Creation goes through AttachGameObject,
 * which hands the node to the scene root and then runs Init to take a prop clone and join the
 * scene's list. The enabled state then drives that prop. The file also keeps the process-wide
 * class registry, a vector sorted by name without letter case and filled with the game's classes
 * on first use.
 */
#include "game/scene/GameObject.h"

#include <algorithm>
#include <utility>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/RigidBody.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

// ---------------- TGameObject ----------------

TGameObject::TGameObject(TGameScene& scene, const std::string& name) : TSceneNode(name), scene_(scene) {}

TGameObject::~TGameObject() {
  // Leaves the scene only when Init listed the object or it sits in a layer.
  if (listed_ || layer_) scene_.RemoveObject(this);
  prop_.reset();
}

void TGameObject::Init(const std::string& propName) {
  if (!propName.empty()) {
    TGameLibrary* library = GameLibrary();
    if (!library) throw EEngineError(Format("TGameObject.Create: no prop library for \"%s\"", propName.c_str()));
    prop_ = library->CreateProp(propName, this);
  }
  scene_.AddObject(this);
  listed_ = true;
}

// An object with no layer counts as visible.
bool TGameObject::IsActive() const { return enabled_ && (!layer_ || layer_->GetVisible()); }

void TGameObject::SetEnabled(bool enabled) {
  enabled_ = enabled;
  ApplyEnabled();
}

void TGameObject::ApplyEnabled() {
  if (!prop_) return;
  const bool active = IsActive();
  prop_->SetModelVisible(active);
  if (TRigidBody* body = prop_->GetBody()) body->SetSimulated(active);
  if (TCollisionApprox* shapes = prop_->GetCollision()) {
    if (active) {
      // Restores the layer saved at the last disable. It is 0 when none was saved, the layer
      // Activate used.
      shapes->SetLayerID(savedLayerID_);
    } else if (shapes->GetLayerID() >= 0) {
      // Disabling twice must not forget the layer the shapes had.
      savedLayerID_ = shapes->GetLayerID();
      shapes->SetLayerID(-1);
    }
  }
}

void TGameObject::SetLayer(const std::string& layerName) {
  if (layer_) {
    layer_->Remove(this);
    layer_ = nullptr;
  }
  // Only the old layer is left here. The scene's layer of that name, made when absent, takes the
  // object in through its own Add.
  scene_.GetLayer(layerName, true)->Add(this);
}

std::string TGameObject::LayerName() const { return layer_ ? layer_->GetName() : std::string(); }

TGameObject* AttachGameObject(TGameScene& scene, std::unique_ptr<TGameObject> object, const std::string& propName) {
  TSceneNode* root = scene.RootNode();
  TGameObject* raw = object.get();
  // The root owns the object from here; raw stays valid while the object is the root's child.
  root->AddChild(std::move(object));
  try {
    raw->Init(propName);
  } catch (...) {
    // Frees the node through its parent, so its destructor undoes whatever Init had done.
    root->FreeChild(raw);
    throw;
  }
  return raw;
}

// ---------------- Class registry ----------------

namespace {

struct TRegistry {
  std::vector<std::pair<std::string, const TGameObjectClass*>> entries;  // sorted without case

  // entries stays sorted by CompareText, so lower_bound finds the first entry not below name.
  auto LowerBound(const std::string& name) {
    return std::lower_bound(entries.begin(), entries.end(), name,
                            [](const auto& e, const std::string& n) { return CompareText(e.first, n) < 0; });
  }
  void Add(const std::string& name, const TGameObjectClass& cls) {
    auto it = LowerBound(name);
    if (it != entries.end() && CompareText(it->first, name) == 0)
      throw EEngineError("String list does not allow duplicates");
    entries.insert(it, {name, &cls});
  }
};

TRegistry& Registry() {
  // Filled once, on first use. The lambda adds to r directly, because calling Registry() from
  // inside its own static initialisation would re-enter it.
  static TRegistry* registry = [] {
    static TRegistry r;
    // The game's own classes, in their registration order.
    RegisterGameClasses([](const std::string& name, const TGameObjectClass& cls) { r.Add(name, cls); });
    return &r;
  }();
  return *registry;
}

}  // namespace

void RegisterGameObjectClass(const std::string& name, const TGameObjectClass& cls) { Registry().Add(name, cls); }

const TGameObjectClass* FindGameObjectClass(const std::string& name) {
  TRegistry& registry = Registry();
  auto it = registry.LowerBound(name);
  return it != registry.entries.end() && CompareText(it->first, name) == 0 ? it->second : nullptr;
}

int GameObjectClassCount() { return int(Registry().entries.size()); }

// at() throws std::out_of_range for a bad index; a negative index becomes a huge size_t and throws
// too.
const std::string& GameObjectClassNameAt(int index) { return Registry().entries.at(size_t(index)).first; }

const TGameObjectClass* GameObjectClassAt(int index) { return Registry().entries.at(size_t(index)).second; }

std::string GameObjectClassName(const TGameObjectClass& cls) {
  // Linear search by address, so only the exact registered object matches.
  for (const auto& entry : Registry().entries)
    if (entry.second == &cls) return entry.first;
  return {};
}
