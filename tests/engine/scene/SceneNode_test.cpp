/*
 * Tests TSceneNode and its root type TScene: local and world matrices, the order of change
 * notifications, orientation edits, the child tree and per-node parameters. Rows 0 to 2 of a
 * matrix are the X, Y and Z axes, read through GetLocalAxis*. A world matrix is the local matrix
 * times the parent's world, with the child first in the product. Setters edit only the local
 * matrix, and UpdateWorld carries changes down a subtree. TRecordingNode and TRecordingObject
 * write to one shared log, so a test reads the whole order of notifications.
 */
#include "engine/scene/Scene.h"
#include "platform/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// π as a float, used for quarter turns.
constexpr float kPi = std::numbers::pi_v<float>;

TMat4 Translation(float x, float y, float z) { return Mat4CreateTranslation({x, y, z}); }

void ExpectVecNear(const TVec3& a, const TVec3& b, float tol = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Writes "<name>" into a shared log on every world change, with the node's world translation
// seen at that moment.
struct TRecordingNode : TSceneNode {
  TRecordingNode(std::string name, std::vector<std::string>* log) : TSceneNode(std::move(name)), log_(log) {}
  // Logs the node's name; the first test shows this comes after all of its descendants have been
  // updated.
  void WorldChanged() override { log_->push_back(GetName()); }
  std::vector<std::string>* log_;
};

struct TRecordingObject : TSceneObject {
  TRecordingObject(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void NodeTransformChanged() override {
    log_->push_back(name_);
    // Records where the node stood in the world when notified, or (-1, -1, -1) when there is no
    // node.
    seenWorld.push_back(GetNode() ? GetNode()->GetWorldPosition() : TVec3{-1, -1, -1});
  }
  std::string name_;
  std::vector<std::string>* log_;
  std::vector<TVec3> seenWorld;
};

TEST(SceneNodeUpdateWorld, ObjectsThenChildrenDepthFirstThenOwnWorldChanged) {
  std::vector<std::string> log;
  TScene scene("Root");
  auto* a = scene.CreateChild<TRecordingNode>("A", &log);
  auto* b = a->CreateChild<TRecordingNode>("B", &log);
  auto* c = a->CreateChild<TRecordingNode>("C", &log);
  auto* d = b->CreateChild<TRecordingNode>("D", &log);
  auto* oa1 = a->CreateObject<TRecordingObject>("oa1", &log);
  a->CreateObject<TRecordingObject>("oa2", &log);
  auto* ob = b->CreateObject<TRecordingObject>("ob", &log);
  auto* od = d->CreateObject<TRecordingObject>("od", &log);
  log.clear();  // attaching notified the objects once each

  // Writing through GetLocalMatrixRef notifies no one; only the UpdateWorld below produces the
  // log.
  a->GetLocalMatrixRef() = Translation(1, 0, 0);
  b->GetLocalMatrixRef() = Translation(0, 2, 0);
  c->GetLocalMatrixRef() = Translation(0, 0, 3);
  d->GetLocalMatrixRef() = Translation(10, 0, 0);
  a->UpdateWorld(true);

  // For each node the order is: its objects in attach order, then each child's subtree, then its
  // own WorldChanged. C has no objects, so C comes straight after B's subtree.
  EXPECT_THAT(log, ElementsAre("oa1", "oa2", "ob", "od", "D", "B", "C", "A"));
  // Each object hears of the change after its own node's world is fresh.
  ExpectVecNear(oa1->seenWorld.back(), {1, 0, 0});
  ExpectVecNear(ob->seenWorld.back(), {1, 2, 0});
  // D's (10, 0, 0), plus B's (0, 2, 0), plus A's (1, 0, 0) gives (11, 2, 0).
  ExpectVecNear(od->seenWorld.back(), {11, 2, 0});
  ExpectVecNear(c->GetWorldPosition(), {1, 0, 3});
}

TEST(SceneNodeUpdateWorld, FalseKeepsOwnWorldButRecomputesDescendantsFromIt) {
  TScene scene("Root");
  TSceneNode* a = scene.CreateChild("A");
  TSceneNode* b = a->CreateChild("B");
  TSceneNode* c = b->CreateChild("C");
  a->SetPosition({1, 0, 0});
  b->SetPosition({0, 1, 0});
  c->SetPosition({0, 0, 1});
  a->GetWorldMatrixRef() = Translation(100, 0, 0);  // deliberately stale

  // With false, a keeps its world matrix and its children are rebuilt from it: b is (0, 1, 0) on
  // top of (100, 0, 0).
  a->UpdateWorld(false);

  ExpectVecNear(a->GetWorldPosition(), {100, 0, 0});
  ExpectVecNear(b->GetWorldPosition(), {100, 1, 0});
  ExpectVecNear(c->GetWorldPosition(), {100, 1, 1});

  // With true, a's world is rebuilt from its local matrix, so the stale value is gone.
  a->UpdateWorld(true);
  ExpectVecNear(a->GetWorldPosition(), {1, 0, 0});
  ExpectVecNear(c->GetWorldPosition(), {1, 1, 1});
}

TEST(SceneNodeUpdateWorld, WorldIsLocalTimesParentWorld) {
  TSceneNode root("detached root");
  TSceneNode* child = root.CreateChild("child");
  // A quarter turn about Z makes the root's X axis (0, -1, 0) and its Y axis (1, 0, 0).
  root.RotateLocalZ(kPi / 2);
  root.SetPosition({5, 0, 0});
  child->SetPosition({1, 0, 0});
  root.UpdateWorld(true);
  // The child's local X offset turns with the parent's X axis, which is (0, -1, 0).
  ExpectVecNear(child->GetWorldPosition(), {5, -1, 0});
  // The child has no rotation of its own, so it uses the root's axes. Its origin (5, -1, 0) plus X
  // (0, -1, 0) gives (5, -2, 0). Directions ignore the position.
  ExpectVecNear(child->LocalPointToWorld({1, 0, 0}), {5, -2, 0});
  ExpectVecNear(child->LocalDirToWorld({1, 0, 0}), {0, -1, 0});
  // Y axis (1, 0, 0) plus position (5, 0, 0) gives (6, 0, 0).
  ExpectVecNear(root.LocalPointToParent({0, 1, 0}), {6, 0, 0});
  ExpectVecNear(root.LocalDirToParent({0, 1, 0}), {1, 0, 0});
}

TEST(SceneNodeUpdateWorld, NodeUnderSceneGetsItsLocalMatrixOnEveryPath) {
  TScene scene("Root");
  TSceneNode* n = scene.CreateChild("n");
  n->RotateLocalX(0.3f);
  n->SetPosition({1, 2, 3});
  // A copy of the local matrix, used as the expected world in each pass below.
  const TMat4 local = n->GetLocalMatrixRef();

  n->UpdateWorld(true);
  // The scene's world is identity, so the node's world equals its local matrix.
  EXPECT_EQ(n->GetWorldMatrixRef(), local);
  // The world matrix is overwritten so each following path has to rebuild it.
  n->GetWorldMatrixRef() = Mat4Identity;
  scene.UpdateWorld(true);
  EXPECT_EQ(n->GetWorldMatrixRef(), local);
  n->GetWorldMatrixRef() = Mat4Identity;
  // Even with false, n is rebuilt; false keeps only the scene's own world, which is identity.
  scene.UpdateWorld(false);
  EXPECT_EQ(n->GetWorldMatrixRef(), local);
  EXPECT_EQ(scene.GetWorldMatrixRef(), Mat4Identity);
}

TEST(SceneNodeUpdateWorld, SceneMatrixCannotBeMovedBySetters) {
  TScene scene("Root");
  // Each setter asserts on a scene and throws EAssertionFailed before changing anything.
  EXPECT_THROW(scene.SetPosition({1, 0, 0}), EAssertionFailed);
  EXPECT_THROW(scene.RotateLocalZ(1.0f), EAssertionFailed);
  EXPECT_THROW(scene.Translate(1, 0, 0), EAssertionFailed);
  EXPECT_EQ(scene.GetLocalMatrixRef(), Mat4Identity);
  // A scene is a root: it cannot be put below another node.
  TSceneNode other("other");
  // AddChild asserts when handed a TScene.
  EXPECT_THROW(other.AddChild(std::make_unique<TScene>("nested")), EAssertionFailed);
}

TEST(SceneNodeEdits, SetOrientationStoresDirectionAndUpAsGiven) {
  TSceneNode n("n");
  n.SetPosition({7, 8, 9});
  const TVec3 dir{0, 2, 0};
  const TVec3 up{0, 1, 1};  // not perpendicular to dir, not unit length
  n.SetOrientation(dir, up);
  // Direction and up are stored as they are, without being normalised or made perpendicular.
  EXPECT_EQ(n.GetLocalAxisY(), dir);
  EXPECT_EQ(n.GetLocalAxisZ(), up);
  // (0, 2, 0) × (0, 1, 1) = (2, 0, 0), which normalises to (1, 0, 0).
  ExpectVecNear(n.GetLocalAxisX(), {1, 0, 0});
  EXPECT_NEAR(Vec3Length(n.GetLocalAxisX()), 1.0f, 1e-6f);
  // The position row is left untouched.
  EXPECT_EQ(n.GetPosition(), (TVec3{7, 8, 9}));
}

TEST(SceneNodeEdits, SetOrientationWithoutACrossProductKeepsAFiniteXAxis) {
  struct TCase {
    const char* what;
    TVec3 oldX, dir, up, expectX;
  };
  // Parallel, opposite or zero vectors give no cross product. The old X is then kept after
  // normalising, and if it is zero as well, X becomes (1, 0, 0).
  const TCase cases[] = {
      {"parallel: previous X kept, normalised", {0, 3, 0}, {0, 0, 2}, {0, 0, 1}, {0, 1, 0}},
      {"opposite", {1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}},
      {"zero up", {0, 0, 5}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
      {"previous X zero as well", {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSceneNode n("n");
    // Sets the previous X row directly, without going through any setter.
    n.GetLocalMatrixRef().SetRow(0, c.oldX);
    n.SetOrientation(c.dir, c.up);
    EXPECT_EQ(n.GetLocalAxisX(), c.expectX);
    EXPECT_EQ(n.GetLocalAxisY(), c.dir);
    EXPECT_EQ(n.GetLocalAxisZ(), c.up);
  }
}

TEST(SceneNodeEdits, RotateAroundAZeroAxisTurnsNothing) {
  TSceneNode n("n");
  n.RotateLocalY(0.4f);
  n.SetPosition({1, 2, 3});
  const TMat4 before = n.GetLocalMatrixRef();
  // The matrix must be unchanged bit for bit, which is why EXPECT_EQ is used rather than a
  // tolerance.
  n.RotateAroundAxis(Vec3Zero, 1.0f);
  EXPECT_EQ(n.GetLocalMatrixRef(), before);
}

TEST(SceneNodeEdits, MakeUpright) {
  struct TCase {
    const char* what;
    TVec3 axisX;
    TVec3 expectX;
  };
  // X loses its z and is normalised: (3, 4, 0) has length 5 and gives (0.6, 0.8, 0), and (0, 2, 5)
  // gives (0, 1, 0). When nothing is left, X falls back to (1, 0, 0). Squaring 1e-30 underflows a
  // float, yet the result must still be (1, 0, 0).
  const TCase cases[] = {
      {"X straight up", {0, 0, 1}, {1, 0, 0}},
      {"X straight down", {0, 0, -3}, {1, 0, 0}},
      {"tilted X loses its z", {1, 0, 1}, {1, 0, 0}},
      {"X in the plane is normalised", {0, 2, 5}, {0, 1, 0}},
      {"diagonal", {3, 4, 0}, {0.6f, 0.8f, 0}},
      {"tiny remainder still a unit vector", {1e-30f, 0, 1}, {1, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSceneNode n("n");
    n.GetLocalMatrixRef().SetRow(0, c.axisX);
    // A skewed Y row that the call has to replace.
    n.GetLocalMatrixRef().SetRow(1, {0.3f, 0.2f, 0.9f});
    n.SetPosition({1, 2, 3});
    n.MakeUpright();
    ExpectVecNear(n.GetLocalAxisX(), c.expectX);
    // Z is forced to (0, 0, 1) and Y is rebuilt as Z × X.
    ExpectVecNear(n.GetLocalAxisY(), Vec3Cross(Vec3ZAxis, c.expectX));
    EXPECT_EQ(n.GetLocalAxisZ(), Vec3ZAxis);
    EXPECT_EQ(n.GetPosition(), (TVec3{1, 2, 3}));
  }
}

TEST(SceneNodeEdits, RotationsScaleAndTranslation) {
  TSceneNode n("n");
  n.SetPosition({1, 2, 3});
  n.RotateLocalZ(kPi / 2);
  // The rotation matrix turns (1, 0, 0) into (cos, -sin, 0); the translation row stays.
  ExpectVecNear(n.GetLocalAxisX(), {0, -1, 0});
  // The Y axis (0, 1, 0) turns to (sin, cos, 0), which is (1, 0, 0).
  ExpectVecNear(n.GetLocalAxisY(), {1, 0, 0});
  ExpectVecNear(n.GetPosition(), {1, 2, 3});

  // About the node's origin, axis in the parent's frame: applied after local.
  TSceneNode m("m");
  m.SetPosition({4, 5, 6});
  m.RotateLocalX(kPi / 2);
  const TMat4 before = m.GetLocalMatrixRef();
  // The axis (0, 0, 2) is not unit length, yet the expected turn uses unit Z, so the axis length
  // does not scale the angle. Only the axis rows turn; the position stays.
  m.RotateAroundAxis({0, 0, 2}, kPi / 2);
  ExpectVecNear(m.GetLocalAxisX(), Vec3TransformNormal(before.Row(0), Mat4CreateRotation(Vec3ZAxis, kPi / 2)));
  ExpectVecNear(m.GetLocalAxisY(), Vec3TransformNormal(before.Row(1), Mat4CreateRotation(Vec3ZAxis, kPi / 2)));
  EXPECT_EQ(m.GetPosition(), (TVec3{4, 5, 6}));
  // The bottom-right element stays exactly 1 after the turn.
  EXPECT_EQ(m.GetLocalMatrixRef()[3][3], 1.0f);

  TSceneNode s("s");
  s.SetPosition({1, 1, 1});
  // Each axis row is multiplied by its own factor, and the position is kept.
  s.ScaleLocal({2, 3, 4});
  EXPECT_EQ(s.GetLocalAxisX(), (TVec3{2, 0, 0}));
  EXPECT_EQ(s.GetLocalAxisY(), (TVec3{0, 3, 0}));
  EXPECT_EQ(s.GetLocalAxisZ(), (TVec3{0, 0, 4}));
  s.Translate(1, 0, 0);
  s.TranslateBy({0, 0, -1});
  // (1, 1, 1) plus (1, 0, 0) plus (0, 0, -1) gives (2, 1, 0).
  EXPECT_EQ(s.GetPosition(), (TVec3{2, 1, 0}));
  // None of the setters touched the world matrix.
  EXPECT_EQ(s.GetWorldMatrixRef(), Mat4Identity);

  TSceneNode copy("copy");
  // CopyFrom copies the local matrix, as the check below compares.
  copy.CopyFrom(s);
  EXPECT_EQ(copy.GetLocalMatrixRef(), s.GetLocalMatrixRef());
}

TEST(SceneNodeTree, FindChildSearchesDirectChildrenFirstThenEachSubtreeInOrder) {
  TScene root("Root");
  TSceneNode* a = root.CreateChild("a");
  TSceneNode* b = root.CreateChild("b");
  TSceneNode* a1 = a->CreateChild("a1");
  TSceneNode* deepT = a1->CreateChild("t");
  TSceneNode* shallowT = b->CreateChild("t");

  EXPECT_EQ(root.FindChild("t", true), deepT);  // a's subtree is searched before b's
  EXPECT_EQ(b->FindChild("t", false), shallowT);
  // A non-recursive search looks only at direct children, and the root has only a and b.
  EXPECT_EQ(root.FindChild("t", false), nullptr);
  EXPECT_EQ(root.FindChild("T", true), nullptr);  // names compare exactly
  EXPECT_EQ(root.FindChild("b", true), b);

  // A direct child wins over any deeper node of the same name.
  TSceneNode* directT = root.CreateChild("t");
  EXPECT_EQ(root.FindChild("t", true), directT);
}

TEST(SceneNodeTree, ChildrenKeepAttachOrderAndMoveBetweenParents) {
  TScene root("Root");
  TSceneNode* a = root.CreateChild("a");
  TSceneNode* b = root.CreateChild("b");
  TSceneNode* c = root.CreateChild("c");
  EXPECT_EQ(root.GetChildCount(), 3);
  EXPECT_EQ(root.GetChild(1), b);
  // An index equal to the child count is out of range and throws EEngineError.
  EXPECT_THROW(root.GetChild(3), EEngineError);

  a->SetParent(&root);  // same parent: goes to the end
  EXPECT_EQ(root.GetChild(0), b);
  EXPECT_EQ(root.GetChild(2), a);

  // c leaves the root's list and is appended under b.
  c->SetParent(b);
  EXPECT_EQ(c->GetParent(), b);
  EXPECT_EQ(root.GetChildCount(), 2);
  EXPECT_EQ(b->GetChild(0), c);

  // A node cannot move below itself.
  EXPECT_THROW(b->SetParent(c), EAssertionFailed);
  // A node also cannot be its own parent.
  EXPECT_THROW(b->SetParent(b), EAssertionFailed);
  // The refused moves left b where it was.
  EXPECT_EQ(b->GetParent(), &root);

  // Detach hands the node to the caller as a unique_ptr; AddChild later appends it at the end.
  std::unique_ptr<TSceneNode> detached = b->Detach();
  ASSERT_EQ(detached.get(), b);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(b->GetChild(0), c);  // the subtree came along
  root.AddChild(std::move(detached));
  EXPECT_EQ(root.GetChild(1), b);
}

TEST(SceneNodeTree, GetRelativeMatrixIsTheTransformInTheAncestorsFrame) {
  TScene root("Root");
  TSceneNode* model = root.CreateChild("model");
  TSceneNode* part = model->CreateChild("part");
  TSceneNode* sub = part->CreateChild("sub");
  model->SetPosition({100, 0, 0});
  part->SetPosition({1, 0, 0});
  part->RotateLocalZ(kPi / 2);
  sub->SetPosition({0, 2, 0});

  TMat4 m;
  model->GetRelativeMatrix(model, m);
  // Relative to itself, the matrix is identity.
  EXPECT_EQ(m, Mat4Identity);
  part->GetRelativeMatrix(model, m);
  EXPECT_EQ(m, part->GetLocalMatrixRef());
  sub->GetRelativeMatrix(model, m);
  // sub's local times part's local, child first; the model's own matrix is left out.
  EXPECT_EQ(m, Mat4Multiply(sub->GetLocalMatrixRef(), part->GetLocalMatrixRef()));
  // A point of sub in the model's frame: sub's origin is 2 along part's Y axis, which is (1, 0, 0).
  ExpectVecNear(Vec3TransformPoint(Vec3Zero, m), {3, 0, 0});
  // Up to the root: everything below the scene.
  sub->GetRelativeMatrix(nullptr, m);
  // UpdateWorld is needed because the setters leave world matrices stale. With the scene at
  // identity, sub's world includes the model's offset, just as the relative matrix to nullptr
  // does.
  root.UpdateWorld(true);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], sub->GetWorldMatrixRef()[i][j], 1e-5f);
}

TEST(SceneNodeParameters, NamesIgnoreLetterCaseAndTheListExistsOnlyWithEntries) {
  TSceneNode n("n");
  // Without a list, a lookup by name or by index 0 returns null rather than throwing.
  EXPECT_TRUE(n.GetParameter("anything").IsNull());
  EXPECT_TRUE(n.GetParameter(0).IsNull());
  EXPECT_FALSE(n.HasParameterList());

  n.SetParameter("_NodeFromXML", true);
  EXPECT_TRUE(n.HasParameterList());
  EXPECT_EQ(n.GetParameter("_nodefromxml"), TVariant(true));
  n.SetParameter("_NODEFROMXML", 5);  // replaces, keeps the first spelling
  EXPECT_EQ(n.GetParameterCount(), 1);
  // The replaced entry keeps the spelling it was first set with.
  EXPECT_EQ(n.GetParameterName(0), "_NodeFromXML");
  EXPECT_EQ(n.GetParameter("_NodeFromXml"), TVariant(5));
  EXPECT_TRUE(n.GetParameter("other").IsNull());

  n.SetParameter("_nodefromXML", TVariant());  // Unassigned deletes
  // Removing the last entry drops the list as well.
  EXPECT_EQ(n.GetParameterCount(), 0);
  EXPECT_FALSE(n.HasParameterList());
  EXPECT_TRUE(n.GetParameter("_NodeFromXML").IsNull());

  // Deleting an absent name changes nothing (no empty entry, no list).
  n.SetParameter("ghost", TVariant::Unassigned());
  EXPECT_FALSE(n.HasParameterList());
  EXPECT_TRUE(n.GetParameter("ghost").IsNull());
}

TEST(SceneNodeParameters, IntegerKeysSelectByIndexInNameOrder) {
  TSceneNode n("n");
  n.SetParameter("beta", 2);
  // Names are kept in order without regard to letter case: Alpha, beta, gamma.
  n.SetParameter("Alpha", 1.5);
  n.SetParameter("gamma", "three");
  EXPECT_EQ(n.GetParameterName(0), "Alpha");
  EXPECT_EQ(n.GetParameterName(1), "beta");
  EXPECT_EQ(n.GetParameter(0), TVariant(1.5));
  EXPECT_EQ(n.GetParameter(2), TVariant("three"));
  // A key that is not an Integer is converted to text: 2.0 is the name "2".
  n.SetParameter(2.0, "by text");
  EXPECT_EQ(n.GetParameter("2"), TVariant("by text"));
  // "2" sorts before "Alpha" and shifts the others up by one, so index 1 below is Alpha.
  EXPECT_EQ(n.GetParameterName(0), "2");

  n.SetParameter(1, 10);  // "Alpha"
  EXPECT_EQ(n.GetParameter("alpha"), TVariant(10));
  // Setting an index to Unassigned deletes that entry as well, leaving 3 of the 4.
  n.SetParameter(1, TVariant());
  EXPECT_TRUE(n.GetParameter("Alpha").IsNull());
  EXPECT_EQ(n.GetParameterCount(), 3);

  // -1, the count 3, and 100 all fall outside indices 0 to 2.
  for (int bad : {-1, 3, 100}) {
    SCOPED_TRACE(bad);
    try {
      n.SetParameter(bad, 1);
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "TSceneNode.SetParameter, index out of range. ");
    }
    // With a list present, a bad index throws here, unlike index 0 on a node with no list.
    EXPECT_THROW(n.GetParameter(bad), EEngineError);
  }
  // Without a list every index is out of range, and the failed call creates none.
  TSceneNode empty("empty");
  EXPECT_THROW(empty.SetParameter(0, 1), EEngineError);
  EXPECT_FALSE(empty.HasParameterList());
}

}  // namespace
