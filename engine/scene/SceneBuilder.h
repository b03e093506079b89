#pragma once
// Builds a "Scene" file (see SceneFile.h) into scene nodes under a parent: one node per "Node"
// element with its transform and name, the objects its "Object" elements name, and one
// TCameraLifter per "CameraLifter" element.
//
// Objects are made by loaders chosen by the file's extension, in any letter case: ".sob"
// models, ".coll" collision shapes, ".phys" physical objects. The loaders live in the layers
// that own those objects and are registered with SceneLoaders() by the engine; this module
// only knows them as functions. File names are resolved through the file services before a
// loader sees them. Every object a loader returns is handed to its node, which owns it.
//
// Failure: every error reaches the caller of BuildScene, and the nodes and lifters made by
// that call are freed first (with their objects), so a retry cannot duplicate a partial tree.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

class TSceneNode;
class TSceneObject;
class TCameraLifter;
class TXMLNodeType;
class TXMLObjectType;
class TXMLCameraLifterType;
class TXMLTransformableNodeType;
class TXMLRootType;

struct TSceneLoaders {
  // A model on the node from a resolved ".sob" file.
  std::function<std::unique_ptr<TSceneObject>(TSceneNode* node, const std::string& fileName)> Model;
  // A collision shape on the node in the given collision layer, bound to physicalObject (the
  // node's physical object so far, or null).
  std::function<std::unique_ptr<TSceneObject>(TSceneNode* node, const std::string& fileName, int layer,
                                              TSceneObject* physicalObject)>
      Collision;
  // A physical object on the node.
  std::function<std::unique_ptr<TSceneObject>(TSceneNode* node, const std::string& fileName)> PhysicalObject;
};

// The loaders a default TSceneBuilder uses; empty entries until the engine registers them.
TSceneLoaders& SceneLoaders();

class TSceneBuilder {
public:
  explicit TSceneBuilder(const TSceneLoaders& loaders = SceneLoaders()) : loaders_(loaders) {}

  // Logs "=== BuildScene <file without folder>, <time> ===" under "SceneBuilder", loads the
  // file (fileName as given: the caller has resolved it), builds its root under parent and
  // logs "=== BuildScene ends ===".
  void BuildScene(const std::string& fileName, TSceneNode* parent);

  // The model made last, or null.
  TSceneObject* GetLastModel() const { return lastModel_; }

private:
  void BuildRoot(const TXMLRootType& root, TSceneNode* parent);
  // depth: the element's level among nested nodes, 1 for a child of Root; past kMaxXmlNesting
  // the file is refused (EXmlNestingError) before the stack runs out.
  void ParseNode(const TXMLNodeType& element, TSceneNode* node, int depth);
  void ParseCameraLifter(const TXMLCameraLifterType& element, TCameraLifter* lifter);
  void ApplyTransform(const TXMLTransformableNodeType& element, TSceneNode* node);
  void LoadObject(const TXMLObjectType& element, TSceneNode* node);
  void LoadModel(const TXMLObjectType& element, TSceneNode* node);
  void LoadCollision(const TXMLObjectType& element, TSceneNode* node);
  void LoadPhysicalObject(const TXMLObjectType& element, TSceneNode* node);

  TSceneLoaders loaders_;
  TSceneNode* parent_ = nullptr;
  TSceneObject* lastModel_ = nullptr;
  TSceneObject* currentPhysicalObject_ = nullptr;
};
