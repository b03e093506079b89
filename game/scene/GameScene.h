#pragma once
// The playable venue on top of the scene graph. A game scene holds the root node everything of
// the venue is built under, the venue's scenery (SceneryFile.h), the static scene built once,
// the environment of the selected day time and the current set of game objects, which one
// "GameScene" file places into the venue, grouped in named layers.
//
// Lifecycle: TGameScene(root, scenery file) -> LoadScene(day time) once -> ChangeDayTime(...)
// for later day times; SetGameScene(name) at any time replaces every object and layer. The
// static scene and the environment are independent of the objects: a change of day time keeps
// the objects, a change of game scene keeps the day time.
//
// The root node is not owned: the game hands it to the engine. It must outlive the game scene,
// whose destruction frees the objects (the root's children that are game objects).
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/SceneryFile.h"
#include "platform/Xml.h"

class TGameObject;
class TSceneNode;
struct TDevelState;

class TGameLayer {
public:
  explicit TGameLayer(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  // The manager looks layers up by their current name, so a rename is found at once.
  void SetName(std::string name) { name_ = std::move(name); }
  bool GetVisible() const { return visible_; }
  // Stores the flag and re-applies every member's enabled state (members keep their own flags).
  void SetVisible(bool visible);
  // Appends the object, makes this its layer and applies its enabled state: an object placed
  // in a hidden layer is disabled at once.
  void Add(TGameObject* object);
  void Remove(TGameObject* object);
  int Count() const { return int(members_.size()); }
  TGameObject* GetObject(int index) const { return members_.at(size_t(index)); }
  // The first member whose node name equals name exactly; null when none.
  TGameObject* FindObject(const std::string& name) const;
  int IndexOf(const TGameObject* object) const;

private:
  std::string name_;
  std::vector<TGameObject*> members_;
  bool visible_ = true;
};

class TGameLayerManager {
public:
  // Starts with one layer, "default".
  TGameLayerManager();
  // Appends a new layer (without looking for one of that name) and returns it.
  TGameLayer* AddLayer(const std::string& name);
  // The layer of that name (any letter case), or null.
  TGameLayer* FindLayer(const std::string& name) const;
  int Count() const { return int(layers_.size()); }
  TGameLayer* GetLayer(int index) const { return layers_.at(size_t(index)).get(); }
  // Frees every layer, "default" too, and clears the current layer.
  void Clear();
  // Frees the layer of that name unless it is "default" (exact) or absent; clears the current
  // layer when it was that one. Its members must have been moved first.
  void DeleteLayer(const std::string& name);
  // The layer selected in the editor, or null.
  TGameLayer* CurrentLayer = nullptr;

private:
  std::vector<std::unique_ptr<TGameLayer>> layers_;
};

class TGameScene {
public:
  // Builds a day time's environment from its resolved "Nature" file; firstTime on the venue's
  // first load. The environment layer provides it; empty skips the environment.
  using TNatureBuild = std::function<void(const std::string& natureFile, bool firstTime)>;
  // What new game scenes use.
  static TNatureBuild& DefaultNatureBuild();

  // Resolves sceneryFile through the search paths and reads it (a missing file raises
  // "File not found: ...").
  TGameScene(TSceneNode* rootNode, const std::string& sceneryFile);
  ~TGameScene();
  TGameScene(const TGameScene&) = delete;
  TGameScene& operator=(const TGameScene&) = delete;

  // The first load of the venue: default search paths, the scenery's scene paths, the day
  // time's paths and "Nature" file, the environment (first time), then the static scene.
  // An unknown day time raises "DayTime not found <name>" before anything changes.
  void LoadScene(const std::string& dayTime);
  // A later day time: search paths as LoadScene, then the environment under a texture-manager
  // lock (textures that lost their last use are released) and the textures' path change.
  // The static scene and the objects stay. An unknown day time changes nothing.
  void ChangeDayTime(const std::string& dayTime);
  // Adds the day time's search paths (every entry of that exact name, in order) and stores its
  // resolved "Nature" file; raises EEngineError "DayTime not found <name>" when none matches.
  void SelectDayTime(const std::string& name);
  // Loads the game scene entry name (exact); an unknown name raises EEngineError
  // "TGameScene.SetGameScene: Scene <name> not found. " and the objects stay.
  void SetGameScene(const std::string& name);
  // Frees every object and layer, resolves fileName and builds it (TGameSceneBuilder).
  void LoadGameScene(const std::string& fileName);
  // Forgets the game-scene file and frees every object, then every layer.
  void ClearObjects();

  void AddObject(TGameObject* object);
  void RemoveObject(TGameObject* object);
  int ObjectCount() const { return int(objects_.size()); }
  TGameObject* GetObject(int index) const { return objects_.at(size_t(index)); }
  // The layer of that name (any letter case); made when absent and create is set.
  TGameLayer* GetLayer(const std::string& name, bool create);
  TGameLayerManager& Layers() { return layers_; }

  // Writes the objects as a "GameScene" file to fileName, or to the loaded game-scene file when
  // fileName is empty (GameSceneWriter.h). Raises when there is no file name or the write fails.
  void Save(const std::string& fileName = {}) const;

  // Draws every active object's debug marks inside its world matrix (GL, the devel builds).
  void DebugDraw();
  // Adds DebugDraw to the developer tools' extra drawing; the slot is emptied when this game
  // scene goes, so the engine never calls into a freed scene.
  void RegisterDebugDrawing(TDevelState& devel);

  TSceneNode* RootNode() const { return root_; }
  const TSceneryDocument& Scenery() const { return scenery_; }
  bool Loaded() const { return loaded_; }
  const std::string& NatureFile() const { return natureFile_; }
  const std::string& GameSceneFile() const { return gameSceneFile_; }
  // How the loaded game-scene file is laid out (indentation, line ends, empty elements); a save
  // writes the same way. The defaults until a file is loaded.
  const TXmlLayout& GameSceneLayout() const { return gameSceneLayout_; }
  void SetGameSceneLayout(const TXmlLayout& layout) { gameSceneLayout_ = layout; }

  TNatureBuild BuildNature;

private:
  // Default paths, scene paths and the day time's paths; the day time is checked first.
  void SetPathsForDayTime(const std::string& dayTime);

  TSceneNode* root_;
  TSceneryDocument scenery_;
  std::vector<TGameObject*> objects_;
  TGameLayerManager layers_;
  bool loaded_ = false;
  std::string natureFile_;
  std::string gameSceneFile_;
  TXmlLayout gameSceneLayout_;
  TDevelState* devel_ = nullptr;
  size_t debugSlot_ = 0;
};
