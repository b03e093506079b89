/*
 * Loads a scenery document, sets the file search paths for a day time, builds the environment and
 * the static objects scene, and loads game-scene files whose objects are grouped into layers.
 * LoadScene and ChangeDayTime both go through SetPathsForDayTime, which resets the paths to the
 * defaults, then adds the scenery's paths, then the chosen day time's paths, so later lookups see
 * all three. The scene keeps a non-owning list of its game objects, and ClearObjects empties it
 * before each game-scene load and on destruction. A layer re-applies each member's enabled state
 * when its visibility changes.
 */
#include "game/scene/GameScene.h"

#include <algorithm>
#include <optional>

#include <epoxy/gl.h>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/DevelAdditions.h"
#include "engine/Engine.h"
#include "engine/environment/Nature.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneNode.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameSceneBuilder.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// Throws when there are no file services, so a path lookup fails with an error instead of using a
// null pointer.
TFileServices& Files() {
  TFileServices* files = FileServices();
  if (!files) throw EEngineError("TGameScene: no file services");
  return *files;
}

[[noreturn]] void RaiseNoDayTime(const std::string& name) {
  throw EEngineError(Format("DayTime not found %s", name.c_str()));
}

}  // namespace

// ---------------- TGameLayer ----------------

void TGameLayer::SetVisible(bool visible) {
  // Stored before the loop, so each member's ApplyEnabled sees the new visibility.
  visible_ = visible;
  for (TGameObject* member : members_) member->ApplyEnabled();
}

void TGameLayer::Add(TGameObject* object) {
  members_.push_back(object);
  // The back pointer is set before ApplyEnabled, so the object applies this layer's visibility at
  // once.
  object->layer_ = this;
  object->ApplyEnabled();
}

// Leaves the object's layer pointer as it is; an object that is not a member is ignored.
void TGameLayer::Remove(TGameObject* object) {
  auto it = std::find(members_.begin(), members_.end(), object);
  if (it != members_.end()) members_.erase(it);
}

TGameObject* TGameLayer::FindObject(const std::string& name) const {
  for (TGameObject* member : members_)
    if (member->GetName() == name) return member;
  return nullptr;
}

int TGameLayer::IndexOf(const TGameObject* object) const {
  auto it = std::find(members_.begin(), members_.end(), object);
  // The position in insertion order, or -1 when the object is not a member.
  return it == members_.end() ? -1 : int(it - members_.begin());
}

// ---------------- TGameLayerManager ----------------

TGameLayerManager::TGameLayerManager() { AddLayer("default"); }

TGameLayer* TGameLayerManager::AddLayer(const std::string& name) {
  layers_.push_back(std::make_unique<TGameLayer>(name));
  return layers_.back().get();
}

TGameLayer* TGameLayerManager::FindLayer(const std::string& name) const {
  for (const auto& layer : layers_)
    if (SameText(layer->GetName(), name)) return layer.get();
  return nullptr;
}

void TGameLayerManager::Clear() {
  CurrentLayer = nullptr;
  layers_.clear();
}

void TGameLayerManager::DeleteLayer(const std::string& name) {
  // The "default" layer is kept; an unknown name does nothing.
  if (name == "default") return;
  TGameLayer* layer = FindLayer(name);
  if (!layer) return;
  // Cleared before the erase, so CurrentLayer never points at the freed layer.
  if (CurrentLayer == layer) CurrentLayer = nullptr;
  layers_.erase(std::find_if(layers_.begin(), layers_.end(), [&](const auto& l) { return l.get() == layer; }));
}

// ---------------- TGameScene ----------------

// The engine's environment when it draws (programs); a headless engine has no textures or
// water to build it with.
TGameScene::TNatureBuild& TGameScene::DefaultNatureBuild() {
  // One static builder shared by every scene; it does nothing without nature, an engine, or GL.
  static TNatureBuild build = [](const std::string& natureFile, bool firstTime) {
    if (Nature() && Engine() && Engine()->HasGL()) ::BuildNature(natureFile, firstTime);
  };
  return build;
}

TGameScene::TGameScene(TSceneNode* rootNode, const std::string& sceneryFile)
    : BuildNature(DefaultNatureBuild()), root_(rootNode) {
  scenery_ = LoadSceneryDocument(Files().FindFile(sceneryFile));
}

TGameScene::~TGameScene() {
  // The slot is set to null, not erased, so the indices of the other scenes' slots stay valid.
  if (devel_ && debugSlot_ < devel_->extraDrawing.size()) devel_->extraDrawing[debugSlot_] = nullptr;
  ClearObjects();
}

void TGameScene::RegisterDebugDrawing(TDevelState& devel) {
  devel_ = &devel;
  // The slot is the vector's size before the push, which is the index of the new entry.
  debugSlot_ = devel.extraDrawing.size();
  devel.extraDrawing.push_back([this] { DebugDraw(); });
}

void TGameScene::SetPathsForDayTime(const std::string& dayTime) {
  // Refused before the paths are reset, so the running day time keeps its folders.
  if (!scenery_.HasDayTime(dayTime)) RaiseNoDayTime(dayTime);
  Files().SetDefaultPaths();
  if (!scenery_.ScenePath.empty()) Files().AddScenePaths(scenery_.ScenePath);
  SelectDayTime(dayTime);
}

void TGameScene::LoadScene(const std::string& dayTime) {
  SetPathsForDayTime(dayTime);
  // Resolved after the day time's paths are added, so its folders are searched too.
  const std::string objectsScene = Files().FindFile(scenery_.ObjectsScene);
  if (BuildNature)
    BuildNature(natureFile_, true);
  else
    ConsoleLog("GameScene", "No environment builder: " + natureFile_ + " not built");
  TSceneBuilder builder;
  builder.BuildScene(objectsScene, root_);
  // Set only when nature and the objects scene were built without an exception.
  loaded_ = true;
}

void TGameScene::ChangeDayTime(const std::string& dayTime) {
  SetPathsForDayTime(dayTime);
  TTextureManager* textures = TextureManager();
  {
    // Textures the old day time alone used are released when the lock ends; the new day
    // time's reuse what both share.
    std::optional<TManagerLock> lock;
    if (textures) lock.emplace(*textures);
    if (BuildNature) BuildNature(natureFile_, false);
  }
  // Told only after the lock has ended and the unused textures have been released.
  if (textures) textures->PathsChanged();
}

void TGameScene::SelectDayTime(const std::string& name) {
  // Cleared first, so a name that matches no day time leaves it empty and raises below; when
  // several entries match, the last one wins.
  natureFile_.clear();
  for (const TSceneryDayTime& dayTime : scenery_.DayTimes) {
    if (dayTime.Name != name) continue;
    for (const std::string& path : dayTime.Paths) Files().AddPath(path, true);
    natureFile_ = Files().FindFile(dayTime.NatureFile);
  }
  if (natureFile_.empty()) RaiseNoDayTime(name);
}

void TGameScene::SetGameScene(const std::string& name) {
  const TSceneryGameScene* entry = scenery_.FindGameScene(name);
  if (!entry) throw EEngineError(Format("TGameScene.SetGameScene: Scene %s not found. ", name.c_str()));
  LoadGameScene(entry->FileName);
}

void TGameScene::LoadGameScene(const std::string& fileName) {
  // Cleared before the file is resolved, so a failed load leaves an empty scene with no game-scene
  // file.
  ClearObjects();
  gameSceneFile_ = Files().FindFile(fileName);
  TGameSceneBuilder builder;
  builder.LoadGameScene(*this, gameSceneFile_);
}

void TGameScene::ClearObjects() {
  gameSceneFile_.clear();
  gameSceneLayout_ = TXmlLayout();
  // The loop only ends if FreeChild removes the object from objects_; a detached object is only
  // taken off the list and the layer here.
  while (!objects_.empty()) {
    TGameObject* object = objects_.front();
    if (TSceneNode* parent = object->GetParent())
      parent->FreeChild(object);
    else
      RemoveObject(object);  // detached: whoever detached it owns it
  }
  layers_.Clear();
}

void TGameScene::AddObject(TGameObject* object) { objects_.push_back(object); }

void TGameScene::RemoveObject(TGameObject* object) {
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it != objects_.end()) objects_.erase(it);
  if (TGameLayer* layer = object->GetLayer()) layer->Remove(object);
}

TGameLayer* TGameScene::GetLayer(const std::string& name, bool create) {
  TGameLayer* layer = layers_.FindLayer(name);
  if (!layer && create) layer = layers_.AddLayer(name);
  return layer;
}

void TGameScene::DebugDraw() {
  for (TGameObject* object : objects_) {
    if (!object->IsActive()) continue;
    // Each active object draws in its own world frame; the push/pop pair keeps the matrix stack
    // balanced across objects.
    glPushMatrix();
    glMultMatrixf(&object->GetWorldMatrixRef().m[0][0]);
    object->DebugDraw();
    glPopMatrix();
  }
}
