#pragma once
// The jet ski: a TWaterCraft with movable handlebars, handles, footrests, seat and jet nozzle,
// a rider figure posed on them, spray emitters, a timed forward push (the turbo) and the race
// penalty (normal instead of upgraded thrust).
//
// Model nodes: "tmhandlebars" turns with the steering (its handles hang below it);
// "tmlhandle", "tmrhandle", "tmlfoot", "tmrfoot" and "tmseat" are where the rider's hands,
// feet and bottom go; "tmjet" is the nozzle. The rider is posed only when the five rider
// nodes and the rider figure exist.
#include <array>
#include <memory>
#include <string>

#include "game/craft/Figurine.h"
#include "game/craft/PWCParticles.h"
#include "game/craft/WaterCraft.h"

class TForceList;

class TPersonalWaterCraft : public TWaterCraft {
public:
  enum TPart { PartHandlebars, PartLeftHandle, PartRightHandle, PartLeftFoot, PartRightFoot, PartSeat, PartJet, PartCount };
  static const char* const kPartNames[PartCount];
  // Push of the turbo, newtons along the craft's forward axis.
  static constexpr float kBoostForce = 5000.0f;
  // Handlebar turn per radian of rudder.
  static constexpr float kHandlebarFactor = 0.65f;

  explicit TPersonalWaterCraft(std::string Name = {});
  ~TPersonalWaterCraft() override;

  void LoadBoat(const std::string& FileName, int SkinIndex) override;
  // A child node "Rider" with the figure of FileName (found through the search paths).
  void LoadRider(const std::string& FileName);

  void SetPenalty(bool On);
  bool GetPenalty() const { return penalty_; }
  // Starts a push of Seconds; answers false (and changes nothing) while one runs or before
  // LoadBoat.
  bool Boost(float Seconds);
  bool Boosting() const { return boostTime_ > 0.0f; }
  float GetBoostTime() const { return boostTime_; }
  TForceList* GetBoostForce() const { return boostForce_.get(); }
  // Freezes the rider's lean for 2 s (ignored while frozen).
  void Stumble();
  float GetStumbleTime() const { return stumbleTime_; }

  void Animate(int TimerId, float Dt) override;
  // Handlebars follow the steering; the rider is posed.
  void WorldChanged() override;
  // Targets, lean and arm hints from the craft, then the figure's pose.
  void UpdateRider();

  TMovablePart* GetPart(int Index) const { return parts_.at(size_t(Index)).get(); }
  TFigurine* GetRider() const { return rider_; }
  bool RiderAnimated() const { return riderAnimated_; }
  TPWCParticles* GetSpray() const { return spray_.get(); }

protected:
  void FreeBoat() override;

private:
  void FreeCraftParts();
  // The part's matrix in the craft's frame.
  TMat4 PartMatrix(int Index) const;
  TVec3 ArmHint(int Handle, int Shoulder, const TVec3& Axis) const;
  void UpdateRiderAnimated();

  std::array<std::unique_ptr<TMovablePart>, PartCount> parts_;
  TFigurine* rider_ = nullptr;  // owned by the "Rider" node
  std::unique_ptr<TPWCParticles> spray_;
  std::unique_ptr<TForceList> boostForce_;
  float boostTime_ = 0.0f;
  float stumbleTime_ = 0.0f;
  bool penalty_ = false;
  bool riderAnimated_ = false;
  bool posing_ = false;
};
