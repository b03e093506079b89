/*
 * Builds the jet ski on top of TWaterCraft. LoadBoat finds the movable parts by name and creates
 * the spray with a camera-distance callback; FreeCraftParts undoes this before the base frees
 * model and body. Each frame Animate runs the base step, the spray, and the stumble and boost
 * countdowns. WorldChanged turns the handlebars and, through UpdateRider, poses the rider from the
 * part matrices and the boat's speed, rudder and yaw rate.
 */
#include "game/craft/PersonalWaterCraft.h"

#include <algorithm>
#include <cmath>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/math/Scalar.h"
#include "engine/physics/ForceList.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"

const char* const TPersonalWaterCraft::kPartNames[PartCount] = {"tmhandlebars", "tmlhandle", "tmrhandle", "tmlfoot",
                                                                "tmrfoot",      "tmseat",    "tmjet"};

TPersonalWaterCraft::TPersonalWaterCraft(std::string Name) : TWaterCraft(std::move(Name)) {}

// Parts and spray go here, before the base destructor frees the model and body they point into.
TPersonalWaterCraft::~TPersonalWaterCraft() { FreeCraftParts(); }

void TPersonalWaterCraft::FreeCraftParts() {
  boostForce_.reset();
  boostTime_ = 0.0f;
  spray_.reset();
  for (auto& p : parts_) p.reset();
  riderAnimated_ = false;
}

void TPersonalWaterCraft::FreeBoat() {
  FreeCraftParts();
  TWaterCraft::FreeBoat();
}

void TPersonalWaterCraft::LoadBoat(const std::string& FileName, int SkinIndex) {
  TWaterCraft::LoadBoat(FileName, SkinIndex);
  // A node the model lacks leaves its slot null, and the rider then stays unposed.
  for (int i = 0; i < PartCount; ++i) parts_[size_t(i)] = FindMovablePart(kPartNames[i]);
  GetPowerBoat()->SetUpgradedThrust(!penalty_);
  spray_ = std::make_unique<TPWCParticles>(GetPowerBoat(), GetModel());
  spray_->CreateEmitters(this);
  spray_->CameraDistance = [this] {
    const TEngine* engine = Engine();
    const TCamera* camera = engine ? engine->Camera() : nullptr;
    return camera ? Vec3Distance(camera->GetWorldPosition(), GetWorldPosition()) : 0.0f;
  };
  UpdateRiderAnimated();
}

void TPersonalWaterCraft::LoadRider(const std::string& FileName) {
  TSceneNode* node = FindChild("Rider", false);
  if (node) FreeChild(node);
  rider_ = nullptr;
  riderAnimated_ = false;
  const std::string path = FileServices() ? FileServices()->FindFile(FileName) : FileName;
  node = CreateChild<TSceneNode>("Rider");
  rider_ = TFigurine::Create(node, path);
  node->UpdateWorld(true);
  UpdateRiderAnimated();
}

void TPersonalWaterCraft::UpdateRiderAnimated() {
  riderAnimated_ = rider_ != nullptr;
  // Only the five rider parts, LeftHandle through Seat, are required; the handlebars and jet are
  // not.
  for (int i = PartLeftHandle; i <= PartSeat; ++i) riderAnimated_ = riderAnimated_ && parts_[size_t(i)];
}

void TPersonalWaterCraft::SetPenalty(bool On) {
  penalty_ = On;
  if (GetPowerBoat()) GetPowerBoat()->SetUpgradedThrust(!On);
}

bool TPersonalWaterCraft::Boost(float Seconds) {
  // Written as !(Seconds > 0) so that NaN is refused too.
  if (boostTime_ > 0.0f || !GetPowerBoat() || !(Seconds > 0.0f)) return false;
  boostTime_ = Seconds;
  boostForce_ = std::make_unique<TForceList>(GetPowerBoat());
  boostForce_->AddForce({kBoostForce, 0, 0}, false, Seconds);
  // The push is suspended while the hull is out of the water, here and again on each frame.
  boostForce_->Suspended = GetPowerBoat()->GetSubmergedVolume() < 0.00001f;
  return true;
}

void TPersonalWaterCraft::Stumble() {
  if (stumbleTime_ > 0.0f) return;
  stumbleTime_ = 2.0f;
}

void TPersonalWaterCraft::Animate(int TimerId, float Dt) {
  TWaterCraft::Animate(TimerId, Dt);
  if (spray_) spray_->Emit(Dt);
  stumbleTime_ = std::max(0.0f, stumbleTime_ - Dt);
  if (boostTime_ > 0.0f) {
    boostTime_ -= Dt;
    if (boostForce_) boostForce_->Suspended = GetPowerBoat()->GetSubmergedVolume() < 0.00001f;
    // When the time runs out the force list is freed, which ends the push.
    if (boostTime_ <= 0.0f) {
      boostTime_ = 0.0f;
      boostForce_.reset();
    }
  }
}

void TPersonalWaterCraft::WorldChanged() {
  // Posing moves nodes below the craft, whose updates come back here.
  if (posing_) return;
  posing_ = true;
  if (parts_[PartHandlebars]) parts_[PartHandlebars]->Rotate(GetSteering() * kHandlebarFactor);
  if (riderAnimated_) UpdateRider();
  posing_ = false;
}

TMat4 TPersonalWaterCraft::PartMatrix(int Index) const {
  const TSceneNode* node = parts_[size_t(Index)]->GetPart();
  // A direct child's local matrix is already in the craft frame; a deeper node's world matrix is
  // brought back with the inverse of the craft's own placement.
  if (node->GetParent() == this) return node->GetLocalMatrixRef();
  TMat4 inverse = GetLocalMatrixRef();
  Mat4Invert(inverse);
  return Mat4Multiply(node->GetWorldMatrixRef(), inverse);
}

TVec3 TPersonalWaterCraft::ArmHint(int Handle, int Shoulder, const TVec3& Axis) const {
  const TPowerBoat* boat = GetPowerBoat();
  const TVec3 h = boat->WorldToLocalPoint(parts_[size_t(Handle)]->GetPart()->GetWorldPosition());
  const TVec3 s = rider_->JointPosition(Shoulder);
  const TVec3 hint = Vec3Cross(Axis, s - h);
  // The hint is perpendicular to Axis and to the handle-to-shoulder line; when these are parallel
  // it falls back to straight down.
  return Vec3IsNull(hint) ? TVec3{0, 0, -1} : Vec3Normalized(hint);
}

void TPersonalWaterCraft::UpdateRider() {
  const TPowerBoat* boat = GetPowerBoat();
  if (!rider_ || !boat) return;
  TFigurine& f = *rider_;
  f.SetRightFoot(PartMatrix(PartRightFoot));
  f.SetLeftFoot(PartMatrix(PartLeftFoot));
  f.SetSeat(PartMatrix(PartSeat));
  // a goes from 0 at rest to 1 at speed 20 or more.
  const float a = std::min(boat->Speed / 20.0f, 1.0f);
  const float rudder = boat->GetRudderAngle();
  const float w = boat->LocalToWorldDir(boat->AngularVelocity).z;
  // While stumbling, the forward lean and the neck tilt keep their last values.
  const bool stumbling = stumbleTime_ > 0.0f;
  if (!stumbling) {
    const float old = f.GetLastBackZ();
    // BackZ eases 10% per call toward |rudder| * 0.3 plus 50 degrees times a: at full speed with a
    // straight rudder the target is 0.873 rad, so the first step from 0 is 0.087.
    f.SetBackZ(old + (std::fabs(rudder * 0.3f) + DegToRadFactor * (50.0f * a) - old) * 0.1f);
  }
  const float oldY = f.GetBackY();
  // BackY leans with the rudder and against the yaw rate, whose share is capped at 0.5 rad either
  // way, and eases the same 10% per call.
  f.SetBackY(oldY + (rudder * 0.2f - std::clamp(0.2f * w, -0.5f, 0.5f) - oldY) * 0.1f);
  f.SetBackX(rudder * 0.3f);
  f.SetNeckX(rudder);
  if (!stumbling) f.SetNeckZ(-DegToRadFactor * (45.0f * a));
  f.SetLeftHand(PartMatrix(PartLeftHandle));
  f.SetRightHand(PartMatrix(PartRightHandle));
  f.SetArmHints(ArmHint(PartLeftHandle, TFigurine::JLShoulder, {-1, 0.2f, 0}),
                ArmHint(PartRightHandle, TFigurine::JRShoulder, {-1, -0.2f, 0}));
  f.UpdatePose();
}
