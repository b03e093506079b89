/*
 * Fills the scene builder's three loader slots with lambdas that forward to the solid-object,
 * collision and physical-object loaders.
 */
#include "engine/SceneLoaders.h"

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SolidObject.h"

void RegisterSceneLoaders(TSceneLoaders& loaders) {
  loaders.Model = [](TSceneNode* node, const std::string& fileName) -> std::unique_ptr<TSceneObject> {
    return TSolidObjectAbstract::CreateFromFile(node, fileName);
  };
  loaders.Collision = [](TSceneNode* node, const std::string& fileName, int layer,
                         TSceneObject* physicalObject) -> std::unique_ptr<TSceneObject> {
    // dynamic_cast gives null when the node's physical object is absent or not a rigid body, and
    // that null goes on to the collision loader.
    return LoadCollisionApprox(node, layer, dynamic_cast<TRigidBody*>(physicalObject), fileName);
  };
  loaders.PhysicalObject = [](TSceneNode* node, const std::string& fileName) -> std::unique_ptr<TSceneObject> {
    return CreatePhysicalObject(node, fileName);
  };
}
