/*
 * Turns a loaded scene document into scene nodes. BuildScene loads the file, and BuildRoot creates
 * one child of the parent per root Node or CameraLifter, recording each so that any exception
 * frees them before it is rethrown. ParseNode recurses through nested nodes and applies each one's
 * transform, name and attached objects. LoadObject dispatches by lower-cased extension to the
 * loaders held in loaders_. currentPhysicalObject_ is reset for each node and set by a .phys
 * object, so a .coll object listed after it on the same node is bound to it.
 */
#include "engine/scene/SceneBuilder.h"

#include <ctime>
#include <numbers>
#include <vector>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/scene/CameraLifter.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneObject.h"
#include "platform/Assert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

std::string FileNameOnly(const std::string& path) {
  // Either slash or backslash ends the folder part, so "maps\arena/hall.scene" gives "hall.scene".
  // A name with neither is returned whole.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension with its dot, lower-cased; "" when the file name has none.
std::string LowerExtension(const std::string& path) {
  const std::string name = FileNameOnly(path);
  // The dot is searched in the file name only, so a dot in a folder is never taken: "my.dir/model"
  // gives "" and "Hall.SOB" gives ".sob".
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : LowerCase(name.substr(dot));
}

std::string LongTimeNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  // Sixteen bytes hold the eight characters of hh:mm:ss and the terminator.
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string ResolveFile(const std::string& name) {
  // Without file services, the name reaches the loader unchanged.
  return FileServices() ? FileServices()->FindFile(name) : name;
}

// An extension whose loader no layer has registered (models before the renderer has them).
[[noreturn]] void RaiseNoLoader(const char* method, const std::string& fileName) {
  throw EEngineError(Format("TSceneBuilder.%s: no loader registered for \"%s\"", method, fileName.c_str()));
}

}  // namespace

TSceneLoaders& SceneLoaders() {
  static TSceneLoaders loaders;
  return loaders;
}

void TSceneBuilder::BuildScene(const std::string& fileName, TSceneNode* parent) {
  ConsoleLog("SceneBuilder", Format("=== BuildScene %s, %s ===", FileNameOnly(fileName).c_str(), LongTimeNow().c_str()));
  // The document is loaded before parent_ is set, so an unreadable file throws before the builder
  // changes. It stays alive through the build because the element handles must not outlive it.
  const auto document = LoadSceneDocument(fileName);
  parent_ = parent;
  // A model, collision or physics file this scene names and that cannot be read is named with
  // the scene that refers to it.
  NamingFile(fileName, [&] { BuildRoot(document->Scene().GetRoot(), parent); });
  ConsoleLog("SceneBuilder", "=== BuildScene ends ===");
}

void TSceneBuilder::BuildRoot(const TXMLRootType& root, TSceneNode* parent) {
  // What this build adds under the parent, so a failure can take all of it back.
  std::vector<TSceneNode*> made;
  try {
    for (const TXMLNodeType& element : root.GetNodes()) {
      // The node is recorded right after creation, before ParseNode can throw, so a node whose
      // parsing fails is freed too.
      TSceneNode* node = parent->CreateChild<TSceneNode>();
      made.push_back(node);
      ParseNode(element, node, 1);
    }
    for (const TXMLCameraLifterType& element : root.GetCameraLifters()) {
      TCameraLifter* lifter = parent->CreateChild<TCameraLifter>(Vec3Make(0, 0, 0));
      made.push_back(lifter);
      ParseCameraLifter(element, lifter);
    }
  } catch (...) {
    // These pointers may name objects owned by the nodes about to be freed, so they are cleared.
    lastModel_ = nullptr;
    currentPhysicalObject_ = nullptr;
    // Only children made by this call are in made; children that were under parent before the call
    // stay.
    for (auto it = made.rbegin(); it != made.rend(); ++it) parent->FreeChild(*it);
    throw;
  }
}

void TSceneBuilder::ParseNode(const TXMLNodeType& element, TSceneNode* node, int depth) {
  ENGINE_ASSERT(!node->IsScene());
  element.GetNode().CheckNesting(depth, "TSceneBuilder.ParseNode");
  ApplyTransform(element, node);
  currentPhysicalObject_ = nullptr;
  if (element.HasName()) node->SetName(element.GetName());
  for (const TXMLObjectType& object : element.GetObjects()) LoadObject(object, node);
  for (const TXMLNodeType& child : element.GetNodes()) ParseNode(child, node->CreateChild<TSceneNode>(), depth + 1);
  node->UpdateWorld(true);
}

void TSceneBuilder::ApplyTransform(const TXMLTransformableNodeType& element, TSceneNode* node) {
  // The transform is applied as translate, then rotate, then scale, whatever order the child
  // elements have in the file.
  if (element.HasTranslation()) {
    TVec3 v;
    ReadXMLVector3(element.GetTranslation(), v);
    node->TranslateBy(v);
  }
  if (element.HasRotation()) {
    const TXMLRotationType rotation = element.GetRotation();
    const TVec3 axis = Vec3Make(rotation.GetAxisX(), rotation.GetAxisY(), rotation.GetAxisZ());
    // Degrees to radians: 90 gives about 1.5708.
    const float angle = rotation.GetAngle() * std::numbers::pi_v<float> / 180.0f;
    // A zero axis has no direction, so that rotation is skipped.
    if (!Vec3IsNull(axis)) node->RotateAroundAxis(axis, angle);
  }
  if (element.HasScale()) {
    TVec3 s;
    ReadXMLVector3(element.GetScale(), s);
    node->ScaleLocal(s);
  }
}

void TSceneBuilder::LoadObject(const TXMLObjectType& element, TSceneNode* node) {
  const std::string extension = LowerExtension(element.GetFilename());
  if (extension == ".sob")
    LoadModel(element, node);
  else if (extension == ".coll")
    LoadCollision(element, node);
  else if (extension == ".phys")
    LoadPhysicalObject(element, node);
  else
    element.GetNode().RaiseError(
        "Filename", Format("TSceneBuilder.LoadObject: Unknown object type \"%s\"", EscapedText(extension).c_str()));
}

void TSceneBuilder::LoadModel(const TXMLObjectType& element, TSceneNode* node) {
  if (!loaders_.Model) RaiseNoLoader("LoadModel", element.GetFilename());
  // lastModel_ changes only once the loader and AddObject have both returned.
  lastModel_ = node->AddObject(loaders_.Model(node, ResolveFile(element.GetFilename())));
}

void TSceneBuilder::LoadCollision(const TXMLObjectType& element, TSceneNode* node) {
  // Without a Layer attribute, the shape goes to layer 0.
  const int layer = element.HasLayer() ? element.GetLayer() : 0;
  if (!loaders_.Collision) RaiseNoLoader("LoadCollision", element.GetFilename());
  node->AddObject(loaders_.Collision(node, ResolveFile(element.GetFilename()), layer, currentPhysicalObject_));
}

void TSceneBuilder::LoadPhysicalObject(const TXMLObjectType& element, TSceneNode* node) {
  // A second .phys object on one node is refused.
  if (currentPhysicalObject_)
    element.GetNode().RaiseError("Filename",
                                 "TSceneBuilder.LoadPhysicalObject: physical object already loaded for this node. ");
  if (!loaders_.PhysicalObject) RaiseNoLoader("LoadPhysicalObject", element.GetFilename());
  currentPhysicalObject_ = node->AddObject(loaders_.PhysicalObject(node, ResolveFile(element.GetFilename())));
}

void TSceneBuilder::ParseCameraLifter(const TXMLCameraLifterType& element, TCameraLifter* lifter) {
  lifter->SetStartDistance(element.GetStartDistance());
  lifter->SetMaxHeight(element.GetMaxHeight());
  lifter->SetMinHeight(element.GetMinHeight());
  // Cosine smoothing is used only when SmoothFunc is present and true; a missing attribute gives
  // linear.
  lifter->SetSmooth(element.HasSmoothFunc() && element.GetSmoothFunc() ? TCameraLifter::SmoothCosine
                                                                       : TCameraLifter::SmoothLinear);
  TVec3 size;
  ReadXMLVector3(element.GetSize(), size);
  lifter->SetSize(size);
  ApplyTransform(element, lifter);
  lifter->UpdateWorld(true);
}
