/*
 * Implements the craft node and its movable parts. TMovablePart keeps a node's rest matrix so each
 * Rotate starts from it. TWaterCraft registers itself for per-frame animation. LoadBoat reads a
 * Boat file, frees the previous build through the virtual FreeBoat, and rebuilds model, power-boat
 * body, collision shape, skins and wake in that order. The skin, steering and motion helpers act
 * only once a model or body exists.
 */
#include "game/craft/WaterCraft.h"

#include <cmath>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/physics/BuoyWakeBody.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/TimeManager.h"
#include "game/craft/BoatFile.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

std::string Resolve(const std::string& name) {
  TFileServices* fs = FileServices();
  // Without file services the name is used as given.
  return fs ? fs->FindFile(name) : name;
}

}  // namespace

void TMovablePart::Init(TSceneNode* Node) {
  if (!Node) throw EEngineError("TMovablePart.Init: Node must be assigned");
  part_ = Node;
  rest_ = Node->GetLocalMatrixRef();
}

void TMovablePart::Reset(bool UpdateWorld) {
  if (!part_) return;
  part_->GetLocalMatrixRef() = rest_;
  if (UpdateWorld) part_->UpdateWorld(true);
}

void TMovablePart::Rotate(float Angle) {
  if (!part_) return;
  // Resetting first makes Angle absolute: two Rotate(0.3) calls leave the node at 0.3, not 0.6.
  Reset(false);
  part_->RotateLocalZ(Angle);
  part_->UpdateWorld(true);
}

TWaterCraft::TWaterCraft(std::string Name) : TSceneNode(std::move(Name)) {
  if (TEngine* engine = Engine(); engine && engine->TimeManager()) {
    engine->TimeManager()->RegisterAnim(this, TTimeManager::FrameList);
    // registered_ lets the destructor unregister only when registration happened.
    registered_ = true;
  }
}

TWaterCraft::~TWaterCraft() {
  if (registered_)
    if (TEngine* engine = Engine(); engine && engine->TimeManager()) engine->TimeManager()->UnregisterAnim(this);
  // Derived parts are gone already (their destructors ran); the model frees its nodes before
  // the node base frees the children.
  wake_.reset();
  collision_.reset();
  boat_.reset();
  model_.reset();
}

void TWaterCraft::SetSteering(float Value) {
  if (boat_) boat_->SetSteering(Value);
}

void TWaterCraft::Animate(int TimerId, float Dt) { Advance(TimerId, Dt); }

void TWaterCraft::FreeBoat() {
  wake_.reset();
  collision_.reset();
  boat_.reset();
  model_.reset();
  // Same order as the destructor; skins are cleared so SkinCount is 0 until the next load.
  skins_.clear();
}

void TWaterCraft::LoadBoat(const std::string& FileName, int SkinIndex) {
  TXmlDocument document;
  const TBoatFileElement boat = LoadBoatFile(document, Resolve(FileName));
  // Every name is read before anything is freed, so a bad file leaves the craft as it was.
  const std::string modelFile = boat.GetModelFilename();
  const std::string physicFile = boat.GetPhysicFilename();
  const std::string collisionFile = boat.GetCollisionFilename();
  std::vector<TSkin> skins;
  for (const TBoatFileSkin& s : boat.GetSkins())
    skins.push_back({s.GetId(), {s.GetBaseTexture(), s.GetNormalAndSpecular()}});

  // FreeBoat is virtual, so a derived craft drops its own parts here before the model and body go.
  FreeBoat();
  model_ = TSolidObjectAbstract::Create(this);
  model_->LoadFromFile(Resolve(modelFile));
  std::unique_ptr<TBuoyObject> body = CreatePhysicalObject(this, Resolve(physicFile));
  // A body of another type is destroyed with its unique_ptr when the error is thrown.
  if (!dynamic_cast<TPowerBoat*>(body.get()))
    throw EEngineError(Format("TWaterCraft.LoadBoat: \"%s\" is not a power boat", physicFile.c_str()));
  boat_.reset(static_cast<TPowerBoat*>(body.release()));
  collision_ = LoadCollisionApprox(this, boat_.get(), Resolve(collisionFile));
  skins_ = std::move(skins);
  // A negative SkinIndex leaves the maps the model file brought.
  if (SkinIndex >= 0) UseSkin(SkinIndex);
  // The wake needs boat_, which is set by this point.
  CreateWake();
}

void TWaterCraft::SetPowerBoat(std::unique_ptr<TPowerBoat> Boat) { boat_ = std::move(Boat); }

void TWaterCraft::CreateWake() {
  TEngine* engine = Engine();
  wake_ = CreateBoatWake(this, *boat_, engine ? engine->TimeManager() : nullptr);
}

float TWaterCraft::GetSteering() const { return boat_ ? boat_->GetRudderAngle() : 0.0f; }

const std::string& TWaterCraft::SkinName(int Index) const {
  if (Index < 0 || Index >= SkinCount()) throw EEngineError(Format("List index out of bounds (%d)", Index));
  return skins_[size_t(Index)].Id;
}

void TWaterCraft::UseSkin(int Index) {
  if (!model_) throw EEngineError("TWaterCraft.UseSkin: Boat must be loaded.");
  if (Index >= 0 && Index < SkinCount()) {
    const TSkin& skin = skins_[size_t(Index)];
    model_->SetMapFile(kDiffuseMap, skin.Files[0], true);
    // An empty second file leaves the current normal-and-specular map in place.
    if (!skin.Files[1].empty()) model_->SetMapFile(kNormalAndSpecularMap, skin.Files[1], true);
  } else {
    model_->SetMap(kDiffuseMap, nullptr, true);
    model_->SetMap(kNormalAndSpecularMap, nullptr, true);
  }
}

void TWaterCraft::UseSkinByName(const std::string& Name) {
  int index = -1;
  // The first matching Id wins; no match leaves index at -1, which clears the maps.
  for (int i = 0; i < SkinCount() && index < 0; ++i)
    if (SameText(skins_[size_t(i)].Id, Name)) index = i;
  UseSkin(index);
}

std::unique_ptr<TMovablePart> TWaterCraft::FindMovablePart(const std::string& NodeName) const {
  TSceneNode* node = FindChild(NodeName, true);
  if (!node) return nullptr;
  auto part = std::make_unique<TMovablePart>();
  part->Init(node);
  return part;
}

void TWaterCraft::ResetMotion() {
  if (!boat_) return;
  boat_->AngularVelocity = {};
  boat_->SetVelocity({});
  boat_->SetThrottle(0.0f);
  bool turning = false;
  for (const auto& p : boat_->Propulsions) turning = turning || std::fabs(p->Turns) > 0.00001f;
  // Engines are reset only when some propulsion still turns by more than 1e-5.
  if (turning) boat_->ResetEngines();
  boat_->PlaceOnWater();
}
