#pragma once
// A drivable craft: a scene node carrying its model, its power-boat body, its collision shape,
// its skins and its wake, all named by a "Boat" file (BoatFile.h). TPersonalWaterCraft
// (PersonalWaterCraft.h) is the jet ski the game uses.
//
// The node must be top-level (a child of a TScene, or parentless): the power boat refuses any
// other. The craft joins the engine's per-frame animation list while an engine exists; Animate
// then runs once per rendered frame with the frame time.
//
// Ownership: the craft owns its model, body, collision shape and skins; the model owns the
// nodes it builds below the craft. Main thread only; LoadBoat uploads meshes and textures.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Animable.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneObject.h"

class TBoatWake;
class TCollisionApprox;
class TPowerBoat;
class TSolidObjectAbstract;

// Moves one model node about its rest placement (the handlebars, the jet nozzle).
class TMovablePart : public TSceneObject {
public:
  // Stores the node's local matrix as the rest matrix; without a node EEngineError
  // "TMovablePart.Init: Node must be assigned". The part is not attached to the node.
  void Init(TSceneNode* Node);
  TSceneNode* GetPart() const { return part_; }
  const TMat4& GetRestMatrix() const { return rest_; }
  // Local matrix := rest matrix; the world matrices follow when UpdateWorld.
  void Reset(bool UpdateWorld);
  // The rest placement turned about the node's own Z axis by Angle (radians); world updated.
  void Rotate(float Angle);

private:
  TSceneNode* part_ = nullptr;
  TMat4 rest_ = Mat4Identity;
};

class TWaterCraft : public TSceneNode, public TAnimableBase {
public:
  explicit TWaterCraft(std::string Name = {});
  ~TWaterCraft() override;

  // Per-frame work of the derived craft; nothing here.
  virtual void Advance(int TimerId, float Dt) { (void)TimerId; (void)Dt; }
  // Rudder angle in radians, handed to the power boat (nothing before LoadBoat).
  virtual void SetSteering(float Value);
  // IAnimable: Advance.
  void Animate(int TimerId, float Dt) override;
  // Reads the "Boat" file (found through the search paths), frees the previous craft parts and
  // builds model, body, collision shape and skin list; SkinIndex >= 0 applies that skin. Errors
  // of the files propagate; a physics file that is not a power boat raises EEngineError
  // "TWaterCraft.LoadBoat: \"<file>\" is not a power boat".
  virtual void LoadBoat(const std::string& FileName, int SkinIndex);

  // The power boat's rudder angle (0 before LoadBoat).
  float GetSteering() const;
  int SkinCount() const { return int(skins_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  const std::string& SkinName(int Index) const;
  // 0 <= Index < SkinCount: the skin's diffuse map and, when it names one, its normal-and-
  // specular map; any other index clears both. Before LoadBoat EEngineError
  // "TWaterCraft.UseSkin: Boat must be loaded.".
  void UseSkin(int Index);
  // The skin of that Id, compared without letter case; an unknown name clears like UseSkin(-1).
  void UseSkinByName(const std::string& Name);
  // A movable part on the first node of that name below the craft, or null.
  std::unique_ptr<TMovablePart> FindMovablePart(const std::string& NodeName) const;
  // Stops the craft, idles the engines and stands it on the water.
  void ResetMotion();

  // A body made without a "Boat" file (tools and tests); replaces the current one.
  void SetPowerBoat(std::unique_ptr<TPowerBoat> Boat);

  TSolidObjectAbstract* GetModel() const { return model_.get(); }
  TPowerBoat* GetPowerBoat() const { return boat_.get(); }
  TCollisionApprox* GetCollision() const { return collision_.get(); }
  TBoatWake* GetWake() const { return wake_.get(); }

  // The map names of a skin on the model's materials.
  static constexpr const char* kDiffuseMap = "DiffuseMap";
  static constexpr const char* kNormalAndSpecularMap = "NormalAndSpecularMap";

protected:
  // Frees what LoadBoat built, derived parts first (they point into the model and the body).
  virtual void FreeBoat();
  // The wake of the body, on this node, animated with the engine's frames.
  virtual void CreateWake();

private:
  struct TSkin {
    std::string Id;
    std::array<std::string, 2> Files;  // BaseTexture, NormalAndSpecular
  };
  std::unique_ptr<TBoatWake> wake_;
  std::unique_ptr<TSolidObjectAbstract> model_;
  std::unique_ptr<TCollisionApprox> collision_;
  std::unique_ptr<TPowerBoat> boat_;
  std::vector<TSkin> skins_;
  bool registered_ = false;
};
