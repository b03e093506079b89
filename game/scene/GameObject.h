#pragma once
// The base of every game object: a scene node under the game scene's root with its own prop
// clone from the prop library, a layer, an enabled flag and custom attributes. Game-object
// classes are registered by name; the "GameScene" reader creates objects by that name.
//
// Creation goes through a class's factory (TGameObjectClass::Create, or CreateGameObject<T>):
// the node is made as a child of the scene's root, which owns it, and then initialised
// (TGameObject::Init), which takes the prop and joins the scene's object list. An object is
// freed by freeing its node (TGameScene::ClearObjects, or the editor); its destructor leaves
// the scene's list and its layer and frees the prop.
//
// Enabled state: an object keeps its own enabled flag apart from its layer's visibility. The
// prop takes part in drawing, physics and collision while both are set, so hiding a layer and
// showing it again brings its objects back as they were.
// Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/SceneNode.h"

class TGameLayer;
class TGameObject;
class TGameScene;
class TProp;
class TXmlNode;

// A class reference: the registry maps names to these.
struct TGameObjectClass {
  const char* TypeName;  // "TNavPoint"
  // The name of the class's prop group in the prop library; empty when the class picks its own
  // prop and ignores a prop name from the file.
  std::string (*PropGroup)();
  // The virtual constructor: a new object of the class named name in the scene, with the prop
  // propName (empty: none; ignored by classes with their own prop).
  TGameObject* (*Create)(TGameScene& scene, const std::string& propName, const std::string& name);
};

// What a "GameScene" file said of an object when it was read, kept so that a save writes what
// was not changed as it stood in the file: a value the object still holds keeps its text, an
// axis that was not turned keeps the vector as written (the reader normalises it), a prop
// attribute stays where the file had one.
struct TGameObjectSource {
  TMat4 local;                        // the local matrix right after reading
  std::array<std::string, 9> vectors;  // Translation, Direction, Up: X, Y and Z as read
  bool hasProp = false;               // the element carried a Prop attribute
  std::string prop;                   // its text
  // The "CustomAttributes" children as read, name and text, in file order.
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A published property, for the editor's property grid: its text, and a setter that reads such
// text (raising EConvertError for bad text); without a setter the property is read-only.
// The text by kind: Integer, Float, Boolean and String as the "GameScene" file writes them;
// Strings a list's lines, each ended by "\n" (JoinLines and SplitLines, platform/TextLines.h);
// Color the integer colour (TColor: 0x00BBGGRR or a system colour) in decimal; Object the name
// of the object referred to, "nil" for none.
enum class TPropertyKind { Integer, Float, Boolean, String, Strings, Color, Object };
struct TPublishedProperty {
  const char* Name;
  TPropertyKind Kind;
  std::function<std::string(const TGameObject&)> Get;
  std::function<void(TGameObject&, const std::string&)> Set;
};

class TGameObject : public TSceneNode {
public:
  TGameObject(TGameScene& scene, const std::string& name);
  ~TGameObject() override;

  // The second step of creation: takes the prop (none for an empty name; an unknown handle
  // raises from the prop library) and joins the scene's object list.
  virtual void Init(const std::string& propName);

  virtual const TGameObjectClass& GetClass() const = 0;
  // The published properties (none in the base).
  virtual std::span<const TPublishedProperty> PublishedProperties() const { return {}; }

  // Debug drawing inside the object's world matrix (the devel builds); nothing in the base.
  virtual void DebugDraw() {}
  // Stores the object's own flag and switches the prop by (own flag and layer visible): model
  // visibility, body in the solver, shapes in their saved collision layer or in none.
  virtual void SetEnabled(bool enabled);
  bool GetEnabled() const { return enabled_; }
  // Whether the prop takes part now: own flag and (no layer or the layer visible).
  bool IsActive() const;
  // Custom attributes: the children of a "CustomAttributes" element.
  virtual void SaveAttributes(TXmlNode& attributes) const {}
  virtual void LoadAttributes(const TXmlNode& attributes) {}

  // Leaves the current layer and joins the layer of that name (made when absent).
  void SetLayer(const std::string& layerName);
  TGameLayer* GetLayer() const { return layer_; }
  // The layer's name, empty without layer.
  std::string LayerName() const;
  TProp* GetProp() const { return prop_.get(); }
  TGameScene& GetScene() const { return scene_; }
  int GetSavedLayerID() const { return savedLayerID_; }

  // The file's record of the object; null for an object the file did not make.
  const TGameObjectSource* Source() const { return source_.get(); }
  void SetSource(std::unique_ptr<TGameObjectSource> source) { source_ = std::move(source); }

  // Re-applies the enabled state to the prop: every path that switches the prop (SetEnabled,
  // a layer's Add and SetVisible) goes through here, so a class that keeps part of its prop
  // switched off overrides this one.
  virtual void ApplyEnabled();

private:
  friend class TGameLayer;
  TGameScene& scene_;
  std::unique_ptr<TProp> prop_;
  std::unique_ptr<TGameObjectSource> source_;
  TGameLayer* layer_ = nullptr;
  int savedLayerID_ = 0;
  bool enabled_ = true;
  bool listed_ = false;  // in the scene's object list
};

// Makes an object of class T (constructor (scene, name)) under the scene's root and initialises
// it; a failing Init frees the node again and the error goes on.
TGameObject* AttachGameObject(TGameScene& scene, std::unique_ptr<TGameObject> object, const std::string& propName);
template <class T>
T* CreateGameObject(TGameScene& scene, const std::string& propName, const std::string& name) {
  return static_cast<T*>(AttachGameObject(scene, std::make_unique<T>(scene, name), propName));
}

// ---- Class registry -----------------------------------------------------------------------
// Sorted by name without letter case. The eight game classes are registered on first use:
// "CheckpointLeft", "CheckpointRight", "Jump", "Obstacle", "NavPoint", "StartPoint", "Boat",
// "FloatingObject". A name that is there already raises "String list does not allow duplicates".
void RegisterGameObjectClass(const std::string& name, const TGameObjectClass& cls);
// The class registered under name (any letter case), or null.
const TGameObjectClass* FindGameObjectClass(const std::string& name);
int GameObjectClassCount();
// Name and class at index, in sorted order.
const std::string& GameObjectClassNameAt(int index);
const TGameObjectClass* GameObjectClassAt(int index);
// The name under which exactly this class is registered; empty when none.
std::string GameObjectClassName(const TGameObjectClass& cls);
