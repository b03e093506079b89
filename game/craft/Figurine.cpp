/*
 * Poses a rider model through its named bones. SetModel binds the joints, measures each two-bone
 * chain from the model's current pose and records how each pose marker sits against its joint. The
 * hand, foot and seat setters place joints from targets through those offsets, and the back and
 * neck setters rebuild spine joints from stored rest matrices. UpdatePose then runs TArm on every
 * chain that was found. SetModel must come first; all placements are model-space matrices,
 * refreshed as each joint moves.
 */
#include "game/craft/Figurine.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SolidObject.h"
#include "engine/scene/SceneNode.h"

namespace {

constexpr float kMinReach = 1e-4f;

// A unit vector across V (V need not be normalised, must not be null).
TVec3 AnyPerpendicular(const TVec3& V) {
  // The X axis unless V lies within about 26 degrees of it, so the cross product never comes out
  // null for a non-null V.
  const TVec3 other = std::fabs(V.x) < 0.9f * Vec3Length(V) ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
  return Vec3Normalized(Vec3Cross(V, other));
}

// Rows X, Y, Z and the origin P as a matrix.
TMat4 Frame(const TVec3& X, const TVec3& Y, const TVec3& Z, const TVec3& P) {
  TMat4 m = Mat4Identity;
  m.SetRow(0, X);
  m.SetRow(1, Y);
  m.SetRow(2, Z);
  m.SetTranslation(P);
  return m;
}

// Taken by value, so the caller's matrix stays as it was.
TMat4 Inverse(TMat4 m) {
  Mat4Invert(m);
  return m;
}

}  // namespace

void TArm::Solve() {
  TVec3 reach = End - Anchor;
  float distance = Vec3Length(reach);
  // Legs of 0.5 and 0.4 reach between 0.1001 and 0.89.
  const float maxReach = std::max(EndLength + AnchorLength - 0.01f, kMinReach);
  const float minReach = std::min(std::fabs(EndLength - AnchorLength) + kMinReach, maxReach);
  if (distance > maxReach || distance < minReach) {
    // A target on the anchor has no direction of its own: reach across the hint.
    const TVec3 dir = distance > 0.0f ? reach * (1.0f / distance)
                                      : (Vec3IsNull(Hint) ? TVec3{1, 0, 0} : AnyPerpendicular(Hint));
    distance = std::clamp(distance, minReach, maxReach);
    End = Anchor + dir * distance;
  }
  // X points from End to Anchor; distance is at least 1e-4 here, so the division is finite.
  const TVec3 X = (Anchor - End) * (1.0f / distance);
  TVec3 Y = Vec3Cross(X, Hint);
  // Middle is offset along X cross Hint, perpendicular to both the chain and the hint.
  Y = Vec3LengthSq(Y) > 1e-12f ? Vec3Normalized(Y) : AnyPerpendicular(X);
  const float d = distance;
  // x is how far along X the middle sits from End, y how far off the chain. With EndLength 0.5,
  // AnchorLength 0.4 and d 0.6: x = 0.45 / 1.2 = 0.375 and y = 0.331, which leaves the middle 0.4
  // from the anchor.
  const float x = (d * d + EndLength * EndLength - AnchorLength * AnchorLength) / (2.0f * d);
  // The max keeps rounding at full reach from giving a NaN.
  const float y = std::sqrt(std::max(0.0f, EndLength * EndLength - x * x));
  Middle = End + X * x + Y * (Flip ? -y : y);
}

// The order must match TJoint; SetModel looks up joint j by the name at index j.
const char* const TFigurine::kJointNames[JointCount] = {
    "rwrist", "relbow", "rshoulder", "lwrist", "lelbow", "lshoulder", "bottom", "back",
    "neck",   "rhip",   "rknee",     "rankle", "lhip",   "lknee",     "lankle"};
// The order must match TPose.
const char* const TFigurine::kPoseMarkers[PoseCount] = {"plhand", "prhand", "plfoot", "pseat", "prfoot"};

TFigurine::TFigurine() {
  offsets_.fill(Mat4Identity);
  // Default lengths until SetModel measures a model that has the chain.
  for (int c : {ChainLeftArm, ChainRightArm}) {
    chains_[size_t(c)].EndLength = 0.4f;
    chains_[size_t(c)].AnchorLength = 0.3f;
  }
  for (int c : {ChainLeftLeg, ChainRightLeg}) {
    chains_[size_t(c)].EndLength = 0.5f;
    chains_[size_t(c)].AnchorLength = 0.4f;
    chains_[size_t(c)].Hint = {0, 1, 0};
    chains_[size_t(c)].Flip = true;
  }
}

TFigurine::~TFigurine() { model_.reset(); }

TFigurine* TFigurine::Create(TSceneNode* Node, const std::string& FileName) {
  TFigurine* figure = Node->AddObject(std::make_unique<TFigurine>());
  figure->SetModel(TSolidObjectAbstract::CreateFromFile(Node, FileName));
  return figure;
}

void TFigurine::SetModel(std::unique_ptr<TSolidObjectAbstract> Model) {
  model_ = std::move(Model);
  // Lookups from an earlier model are cleared first, so a null or different model leaves nothing
  // stale.
  joints_.fill(nullptr);
  present_.fill(false);
  offsets_.fill(Mat4Identity);
  if (!model_) return;
  for (int j = 0; j < JointCount; ++j) joints_[size_t(j)] = model_->GetBone(TVariant(std::string(kJointNames[j])));

  struct TChainJoints {
    int Chain, End, Middle, Root, Pose;
  };
  static const TChainJoints chains[] = {{ChainLeftLeg, JLAnkle, JLKnee, JLHip, PoseLeftFoot},
                                        {ChainRightLeg, JRAnkle, JRKnee, JRHip, PoseRightFoot},
                                        {ChainLeftArm, JLWrist, JLElbow, JLShoulder, PoseLeftHand},
                                        {ChainRightArm, JRWrist, JRElbow, JRShoulder, PoseRightHand},
                                        {ChainSpine, JNeck, JBack, JBottom, PoseSeat}};
  TSceneNode* modelNode = model_->GetNode();
  for (const TChainJoints& c : chains) {
    TSceneNode* end = joints_[size_t(c.End)];
    TSceneNode* middle = joints_[size_t(c.Middle)];
    TSceneNode* root = joints_[size_t(c.Root)];
    // A chain is only marked present when all three of its joints exist, so solving it never meets
    // a missing joint.
    if (!end || !middle || !root) continue;
    present_[size_t(c.Chain)] = true;
    TArm& arm = chains_[size_t(c.Chain)];
    // Lengths come from the model's pose at load time.
    arm.EndLength = Vec3Distance(end->GetWorldPosition(), middle->GetWorldPosition());
    arm.AnchorLength = Vec3Distance(middle->GetWorldPosition(), root->GetWorldPosition());
    // The seat marker places the bottom, the chain's root; the others place the chain's end.
    TSceneNode* posed = c.Chain == ChainSpine ? root : end;
    TSceneNode* marker = model_->FindNode(TVariant(std::string(kPoseMarkers[c.Pose])));
    if (marker) {
      // The marker relative to the model node, so the figure's own placement does not count.
      TMat4 markerMatrix;
      marker->GetRelativeMatrix(modelNode, markerMatrix);
      // Offset times the marker matrix gives the posed joint back, so a target equal to the marker
      // puts the joint in its loaded place; without a marker the offset stays identity and the
      // joint takes the target as given.
      offsets_[size_t(c.Pose)] = Mat4Multiply(posed->GetWorldMatrixRef(), Inverse(markerMatrix));
    }
    if (c.Chain == ChainSpine) {
      // Rest matrices are taken only with a spine, which is why UpdateBack and UpdateNeck require
      // one.
      restBack_ = middle->GetLocalMatrixRef();
      restNeck_ = end->GetLocalMatrixRef();
      restBottom_ = root->GetLocalMatrixRef();
    }
  }
}

TVec3 TFigurine::JointPosition(int Index) const {
  // at() throws on a bad index; a missing joint reads as zero.
  const TSceneNode* joint = joints_.at(size_t(Index));
  return joint ? joint->GetWorldPosition() : TVec3{};
}

void TFigurine::SetJointMatrix(int Joint, const TMat4& M) {
  TSceneNode* joint = joints_[size_t(Joint)];
  if (!joint) return;
  const TSceneNode* parent = joint->GetParent();
  // The parent's world matrix is undone so that M, given in model space, becomes the joint's
  // placement; the world is refreshed at once so later reads in the same pose see it.
  joint->GetLocalMatrixRef() = parent ? Mat4Multiply(M, Inverse(parent->GetWorldMatrixRef())) : M;
  joint->UpdateWorld(true);
}

void TFigurine::MoveJoint(int Joint, const TVec3& P) {
  TSceneNode* joint = joints_[size_t(Joint)];
  if (!joint) return;
  // Only the translation changes; the joint keeps its orientation.
  TMat4 m = joint->GetWorldMatrixRef();
  m.SetTranslation(P);
  SetJointMatrix(Joint, m);
}

void TFigurine::OrientJoint(int Joint, const TVec3& Toward, const TVec3& Hint) {
  TSceneNode* joint = joints_[size_t(Joint)];
  if (!joint) return;
  const TVec3 position = joint->GetWorldPosition();
  const TVec3 bone = Toward - position;
  // A bone shorter than 1e-6 has no direction, so the joint is left as it is.
  if (Vec3LengthSq(bone) < 1e-12f) return;
  const TVec3 X = Vec3Normalized(bone);
  TVec3 Y = Vec3LengthSq(Hint) > 0.0f ? Vec3Cross(X, Vec3Normalized(Hint)) : TVec3{};
  Y = Vec3LengthSq(Y) > 1e-12f ? Vec3Normalized(Y) : AnyPerpendicular(X);
  // X and Y are unit and perpendicular, so their cross completes an orthonormal frame.
  SetJointMatrix(Joint, Frame(X, Y, Vec3Cross(X, Y), position));
}

void TFigurine::SetTarget(int Pose, int Joint, const TMat4& M) {
  SetJointMatrix(Joint, Mat4Multiply(offsets_[size_t(Pose)], M));
}

void TFigurine::SetSeat(const TMat4& M) {
  SetTarget(PoseSeat, JBottom, M);
  // The new seat becomes the rest the bottom angle turns from; otherwise the next SetBottomAngle
  // would snap back to the old seat.
  if (TSceneNode* bottom = joints_[JBottom]) restBottom_ = bottom->GetLocalMatrixRef();
}

void TFigurine::SetBottomAngle(float A) {
  bottomAngle_ = A;
  TSceneNode* bottom = joints_[JBottom];
  if (!bottom) return;
  // Rebuilt from rest on each call, so angles replace rather than add.
  bottom->GetLocalMatrixRef() = restBottom_;
  bottom->RotateLocalZ(A);
  bottom->UpdateWorld(true);
}

void TFigurine::SetBackZ(float A) {
  lastBackZ_ = A;
  // A lean of 0.5 gives the back 0.349 and turns the bottom by 0.151; any lean up to the limit,
  // negative ones included, goes to the back with the bottom at 0.
  if (A <= kBackLimit) {
    SetBottomAngle(0.0f);
    backZ_ = A;
  } else {
    SetBottomAngle(A - kBackLimit);
    backZ_ = kBackLimit;
  }
  UpdateBack();
}

void TFigurine::SetBackX(float A) {
  backX_ = A;
  UpdateBack();
}

void TFigurine::SetBackY(float A) {
  backY_ = A;
  UpdateBack();
}

void TFigurine::SetNeckZ(float A) {
  neckZ_ = A;
  UpdateNeck();
}

void TFigurine::SetNeckX(float A) {
  neckX_ = A;
  UpdateNeck();
}

void TFigurine::UpdateBack() {
  TSceneNode* back = joints_[JBack];
  if (!back || !present_[ChainSpine]) return;
  // Rotations about Z, then X, then Y, always starting from the rest matrix.
  back->GetLocalMatrixRef() = restBack_;
  back->RotateLocalZ(backZ_);
  back->RotateLocalX(backX_);
  back->RotateLocalY(backY_);
  back->UpdateWorld(true);
}

void TFigurine::UpdateNeck() {
  TSceneNode* neck = joints_[JNeck];
  if (!neck || !present_[ChainSpine]) return;
  neck->GetLocalMatrixRef() = restNeck_;
  neck->RotateLocalZ(neckZ_);
  neck->RotateLocalX(neckX_);
  neck->UpdateWorld(true);
}

void TFigurine::SolveArm(int Chain, int Shoulder, int Elbow, int Wrist, const TVec3& Hint) {
  TArm& arm = chains_[size_t(Chain)];
  arm.Anchor = JointPosition(Shoulder);
  arm.End = JointPosition(Wrist);
  arm.Hint = Hint;
  arm.Solve();
  // The elbow must be moved before it is oriented, since OrientJoint aims from the joint's current
  // position; End may have been pulled into reach by Solve.
  OrientJoint(Shoulder, arm.Middle, Hint);
  MoveJoint(Elbow, arm.Middle);
  OrientJoint(Elbow, arm.End, Hint);
  MoveJoint(Wrist, arm.End);
}

void TFigurine::SolveLeg(int Chain, int Hip, int Knee, int Ankle) {
  TArm& leg = chains_[size_t(Chain)];
  leg.Anchor = JointPosition(Hip);
  leg.End = JointPosition(Ankle);
  // Legs bend away from the ankle's Z axis.
  leg.Hint = -joints_[size_t(Ankle)]->GetWorldAxisZ();
  leg.Solve();
  // The ankle goes first so the hip and ankle aim at the knee from the reachable end.
  MoveJoint(Ankle, leg.End);
  OrientJoint(Hip, leg.Middle, leg.Hint);
  OrientJoint(Ankle, leg.Middle, leg.Hint);
  MoveJoint(Knee, leg.Middle);
}

void TFigurine::UpdatePose() {
  if (present_[ChainSpine]) {
    TArm& spine = chains_[ChainSpine];
    spine.End = JointPosition(JNeck);
    spine.Anchor = JointPosition(JBottom);
    // The spine is present here, so the back joint exists.
    spine.Hint = joints_[JBack]->GetWorldAxisZ();
    spine.Solve();
    // The back first: the neck hangs below it in the bone tree and is placed after it.
    MoveJoint(JBack, spine.Middle);
    MoveJoint(JNeck, spine.End);
  }
  if (present_[ChainLeftArm]) SolveArm(ChainLeftArm, JLShoulder, JLElbow, JLWrist, hints_[0]);
  if (present_[ChainRightArm]) SolveArm(ChainRightArm, JRShoulder, JRElbow, JRWrist, hints_[1]);
  if (present_[ChainRightLeg]) SolveLeg(ChainRightLeg, JRHip, JRKnee, JRAnkle);
  if (present_[ChainLeftLeg]) SolveLeg(ChainLeftLeg, JLHip, JLKnee, JLAnkle);
}
