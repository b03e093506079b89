#pragma once
// The rider figure: a boned model whose hands, feet and seat follow the craft's handles,
// footrests and seat while the body leans with speed and steering. Five two-bone chains
// (legs, arms, spine) are solved with TArm, a law-of-cosines solver.
//
// Spaces: joint matrices and targets are in the model's space, which is the craft's space (the
// figure's node sits at the craft's origin). The model's bones are parentless nodes, so a
// bone's world matrix is its model-space matrix.
#include <array>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"

class TSolidObjectAbstract;
class TSceneNode;

// One two-bone chain: anchor (shoulder, hip, bottom) - middle - end (hand, foot, neck).
struct TArm {
  TVec3 Hint;    // bend direction of the middle joint
  TVec3 Middle;  // result
  TVec3 End;     // pulled toward the anchor when out of reach
  TVec3 Anchor;
  float EndLength = 0.0f;     // end to middle
  float AnchorLength = 0.0f;  // middle to anchor
  bool Flip = false;          // the other of the two solutions

  // Solves Middle. The reach is kept within [|EndLength - AnchorLength| + 1e-4,
  // EndLength + AnchorLength - 0.01], so a target on the anchor or too close still gives finite
  // joints; a hint along the chain falls back to another bend direction.
  void Solve();
};

class TFigurine : public TSceneObject {
public:
  enum TChain { ChainLeftLeg, ChainRightLeg, ChainLeftArm, ChainRightArm, ChainSpine, ChainCount };
  enum TPose { PoseLeftHand, PoseRightHand, PoseLeftFoot, PoseSeat, PoseRightFoot, PoseCount };
  enum TJoint {
    JRWrist, JRElbow, JRShoulder, JLWrist, JLElbow, JLShoulder, JBottom, JBack, JNeck,
    JRHip, JRKnee, JRAnkle, JLHip, JLKnee, JLAnkle, JointCount
  };
  static const char* const kJointNames[JointCount];
  static const char* const kPoseMarkers[PoseCount];

  // The chains with their defaults; no model.
  TFigurine();
  ~TFigurine() override;
  // A figure attached to Node (which owns it) with the model of FileName (as given) loaded on it.
  static TFigurine* Create(TSceneNode* Node, const std::string& FileName);

  // Looks up joints and markers of Model (owned by the figure from now on).
  void SetModel(std::unique_ptr<TSolidObjectAbstract> Model);
  TSolidObjectAbstract* GetModel() const { return model_.get(); }

  // Targets in model space.
  void SetLeftHand(const TMat4& M) { SetTarget(PoseLeftHand, JLWrist, M); }
  void SetRightHand(const TMat4& M) { SetTarget(PoseRightHand, JRWrist, M); }
  void SetLeftFoot(const TMat4& M) { SetTarget(PoseLeftFoot, JLAnkle, M); }
  void SetRightFoot(const TMat4& M) { SetTarget(PoseRightFoot, JRAnkle, M); }
  void SetSeat(const TMat4& M);

  // Angles in radians.
  void SetBottomAngle(float A);
  // Up to 20 degrees of lean go to the back, the rest turns the bottom.
  void SetBackZ(float A);
  void SetBackX(float A);
  void SetBackY(float A);
  void SetNeckZ(float A);
  void SetNeckX(float A);
  float GetBottomAngle() const { return bottomAngle_; }
  float GetBackZ() const { return backZ_; }
  float GetBackX() const { return backX_; }
  float GetBackY() const { return backY_; }
  float GetNeckZ() const { return neckZ_; }
  float GetNeckX() const { return neckX_; }
  // The last values passed to the setters, which the craft eases from.
  float GetLastBackZ() const { return lastBackZ_; }

  void SetArmHints(const TVec3& Left, const TVec3& Right) { hints_[0] = Left; hints_[1] = Right; }
  // Solves every present chain (spine, left arm, right arm, right leg, left leg).
  void UpdatePose();

  TArm& GetChain(int Index) { return chains_.at(size_t(Index)); }
  bool ChainPresent(int Index) const { return present_.at(size_t(Index)); }
  const TMat4& GetPoseOffset(int Index) const { return offsets_.at(size_t(Index)); }
  TSceneNode* GetJoint(int Index) const { return joints_.at(size_t(Index)); }
  // Model-space position of a joint (zero for a missing one).
  TVec3 JointPosition(int Index) const;

  static constexpr float kBackLimit = 0.34906584f;  // 20 degrees

private:
  void SetTarget(int Pose, int Joint, const TMat4& M);
  // Joint placed at M given in model space.
  void SetJointMatrix(int Joint, const TMat4& M);
  void MoveJoint(int Joint, const TVec3& P);
  // The joint's X axis toward Toward, Y := normalize(X x normalize(Hint)), Z completing.
  void OrientJoint(int Joint, const TVec3& Toward, const TVec3& Hint);
  void UpdateBack();
  void UpdateNeck();
  void SolveArm(int Chain, int Shoulder, int Elbow, int Wrist, const TVec3& Hint);
  void SolveLeg(int Chain, int Hip, int Knee, int Ankle);

  std::unique_ptr<TSolidObjectAbstract> model_;
  std::array<TArm, ChainCount> chains_{};
  std::array<bool, ChainCount> present_{};
  std::array<TMat4, PoseCount> offsets_;
  std::array<TSceneNode*, JointCount> joints_{};
  TMat4 restBack_ = Mat4Identity, restNeck_ = Mat4Identity, restBottom_ = Mat4Identity;
  std::array<TVec3, 2> hints_{};
  float bottomAngle_ = 0, backZ_ = 0, backX_ = 0, backY_ = 0, neckZ_ = 0, neckX_ = 0;
  float lastBackZ_ = 0;
};
