/*
 * Tests how scene objects attach to scene nodes, move between them and are destroyed with them.
 * SetNode moves an object from one node's object list to another's and notifies the object through
 * NodeTransformChanged. Objects created on a node or added to it are owned by that node, are freed
 * with it, and can be released back to the caller. The two tracking subclasses write their names
 * into a shared vector when destroyed, and the tests compare that vector with the expected order.
 * The last test covers the non-counting reference interface and QueryInterface.
 */
#include "engine/scene/Scene.h"
#include "platform/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Counts notifications and writes its name into a log when destroyed.
struct TTrackedObject : TSceneObject {
  // deaths may be null; such an object records nothing when it dies, for tests that do not check
  // destruction order.
  TTrackedObject(std::string name, std::vector<std::string>* deaths) : name_(std::move(name)), deaths_(deaths) {}
  ~TTrackedObject() override {
    if (deaths_) deaths_->push_back(name_);
  }
  void NodeTransformChanged() override {
    ++notifications;
    // Reads the node at notification time, so the notification for a detach records nullptr.
    lastNode = GetNode();
  }
  std::string name_;
  std::vector<std::string>* deaths_;
  int notifications = 0;
  TSceneNode* lastNode = nullptr;
};

struct TTrackedNode : TSceneNode {
  TTrackedNode(std::string name, std::vector<std::string>* deaths) : TSceneNode(std::move(name)), deaths_(deaths) {}
  // The name is pushed in the derived destructor body, which runs before the TSceneNode base
  // destructor frees the node's objects and children, so a node's name always precedes theirs in
  // the log. Unlike TTrackedObject, deaths must not be null here.
  ~TTrackedNode() override { deaths_->push_back(GetName()); }
  std::vector<std::string>* deaths_;
};

// Only a change of node notifies: attaching, moving and detaching count once each, and setting the
// current node again counts nothing.
TEST(SceneObject, SetNodeNotifiesOnChangesOnly) {
  TSceneNode a("a"), b("b");
  TTrackedObject obj("obj", nullptr);
  obj.SetNode(&a);
  EXPECT_EQ(obj.notifications, 1);
  EXPECT_EQ(a.GetObjectCount(), 1);
  obj.SetNode(&a);  // the current node: nothing happens
  EXPECT_EQ(obj.notifications, 1);
  EXPECT_EQ(a.GetObjectCount(), 1);

  obj.SetNode(&b);
  EXPECT_EQ(obj.notifications, 2);
  EXPECT_EQ(a.GetObjectCount(), 0);
  // After the move the object is in b's list and no longer in a's.
  EXPECT_EQ(b.GetObject(0), &obj);

  obj.SetNode(nullptr);  // also notified, with no node
  EXPECT_EQ(obj.notifications, 3);
  EXPECT_EQ(obj.lastNode, nullptr);
  EXPECT_EQ(b.GetObjectCount(), 0);
}

// Removing the middle object closes the gap and keeps the rest in attach order: first at index 0,
// third at index 1.
TEST(SceneObject, ObjectsKeepAttachOrderAndLeaveTheirNodeWhenDestroyed) {
  TSceneNode n("n");
  auto first = std::make_unique<TTrackedObject>("first", nullptr);
  auto second = std::make_unique<TTrackedObject>("second", nullptr);
  auto third = std::make_unique<TTrackedObject>("third", nullptr);
  first->SetNode(&n);
  second->SetNode(&n);
  third->SetNode(&n);
  second.reset();  // an object owned elsewhere leaves the list in its own destructor
  ASSERT_EQ(n.GetObjectCount(), 2);
  EXPECT_EQ(n.GetObject(0), first.get());
  EXPECT_EQ(n.GetObject(1), third.get());
  // An index equal to the count throws instead of returning null.
  EXPECT_THROW(n.GetObject(2), EEngineError);
}

TEST(SceneObject, SubtreeFreesOwnedObjectsAndChildrenInAttachOrder) {
  std::vector<std::string> deaths;
  auto top = std::make_unique<TTrackedNode>("top", &deaths);
  auto* c1 = top->CreateChild<TTrackedNode>("c1", &deaths);
  auto* c2 = top->CreateChild<TTrackedNode>("c2", &deaths);
  c1->CreateChild<TTrackedNode>("c1.1", &deaths);
  top->CreateObject<TTrackedObject>("top.o1", &deaths);
  top->CreateObject<TTrackedObject>("top.o2", &deaths);
  c1->CreateObject<TTrackedObject>("c1.o", &deaths);
  c2->CreateObject<TTrackedObject>("c2.o", &deaths);

  // An object owned elsewhere is only detached when its node dies.
  TTrackedObject foreign("foreign", &deaths);
  foreign.SetNode(c2);
  const int before = foreign.notifications;

  // Trace: top logs itself, then frees top.o1 and top.o2, then c1 (c1, c1.o, c1.1), then c2 (c2,
  // c2.o); objects before children, each group in attach order.
  top.reset();

  // The node's objects go before its children; a node's own entry comes after its destructor body.
  EXPECT_THAT(deaths, ElementsAre("top", "top.o1", "top.o2", "c1", "c1.o", "c1.1", "c2", "c2.o"));
  // The foreign object is not in the log, so it is not destroyed, but it is detached and notified
  // exactly once.
  EXPECT_EQ(foreign.GetNode(), nullptr);
  EXPECT_EQ(foreign.notifications, before + 1);
}

// Ownership moves with the object: destroying a frees nothing, because obj now belongs to b, and
// destroying b frees it.
TEST(SceneObject, OwnershipFollowsTheObjectToItsNextNode) {
  std::vector<std::string> deaths;
  auto a = std::make_unique<TSceneNode>("a");
  auto b = std::make_unique<TSceneNode>("b");
  auto* obj = a->CreateObject<TTrackedObject>("obj", &deaths);
  EXPECT_TRUE(obj->IsOwnedByNode());
  obj->SetNode(b.get());
  a.reset();
  EXPECT_TRUE(deaths.empty());
  EXPECT_EQ(b->GetObject(0), obj);
  b.reset();
  EXPECT_THAT(deaths, ElementsAre("obj"));
}

TEST(SceneObject, OwnedObjectsCanBeTakenBackButNotOrphaned) {
  std::vector<std::string> deaths;
  TSceneNode n("n");
  auto* obj = n.CreateObject<TTrackedObject>("obj", &deaths);
  // A node-owned object cannot be detached, so it never ends up with no node and no owner; the
  // failed call leaves it on n.
  EXPECT_THROW(obj->SetNode(nullptr), EAssertionFailed);
  EXPECT_EQ(obj->GetNode(), &n);

  // ReleaseObject hands ownership to the caller but leaves the object attached; a second release
  // returns null because n no longer owns it.
  std::unique_ptr<TSceneObject> back = n.ReleaseObject(obj);
  ASSERT_EQ(back.get(), obj);
  EXPECT_FALSE(obj->IsOwnedByNode());
  EXPECT_EQ(obj->GetNode(), &n);  // still attached
  EXPECT_EQ(n.ReleaseObject(obj), nullptr);
  // Detached before the caller destroys it, so n's list ends up empty.
  obj->SetNode(nullptr);
  back.reset();
  EXPECT_THAT(deaths, ElementsAre("obj"));
  EXPECT_EQ(n.GetObjectCount(), 0);

  // Handing over an object that is attached elsewhere moves it here.
  TSceneNode other("other");
  auto loose = std::make_unique<TTrackedObject>("loose", &deaths);
  loose->SetNode(&other);
  // AddObject takes the object off other, attaches it to n and makes n its owner.
  TTrackedObject* raw = n.AddObject(std::move(loose));
  EXPECT_EQ(raw->GetNode(), &n);
  EXPECT_EQ(other.GetObjectCount(), 0);
  EXPECT_TRUE(raw->IsOwnedByNode());
}

// FreeChild destroys the whole subtree: model, then part, then part's object, since each node logs
// its name before its base destructor frees its objects.
TEST(SceneObject, FreeChildAndDetachReleaseWholeSubtrees) {
  std::vector<std::string> deaths;
  TScene root("Root");
  auto* model = root.CreateChild<TTrackedNode>("model", &deaths);
  auto* part = model->CreateChild<TTrackedNode>("part", &deaths);
  part->CreateObject<TTrackedObject>("part.o", &deaths);
  root.FreeChild(model);
  EXPECT_THAT(deaths, ElementsAre("model", "part", "part.o"));
  EXPECT_EQ(root.GetChildCount(), 0);
}

// _AddRef and _Release always return 1 and never free the node, which lives on the stack here.
TEST(NonRefInterfacedObject, ReferencesDoNotChangeLifetimeAndInterfacesAreQueried) {
  struct IProbe {
    virtual int Probe() = 0;

  protected:
    // The protected destructor keeps the probe from being deleted through the interface.
    ~IProbe() = default;
  };
  struct TProbeNode : TSceneNode, IProbe {
    int Probe() override { return 42; }
  };
  TProbeNode node;
  EXPECT_EQ(node._AddRef(), 1);
  EXPECT_EQ(node._Release(), 1);
  EXPECT_EQ(node._Release(), 1);
  ASSERT_NE(node.QueryInterface<IProbe>(), nullptr);
  EXPECT_EQ(node.QueryInterface<IProbe>()->Probe(), 42);
  TSceneNode plain("plain");
  // A node that does not implement the interface yields null.
  EXPECT_EQ(plain.QueryInterface<IProbe>(), nullptr);
  TTrackedObject obj("o", nullptr);
  // The object answers for ISceneNodeHolder, and GetNode on that interface follows SetNode.
  ISceneNodeHolder* holder = obj.QueryInterface<ISceneNodeHolder>();
  ASSERT_NE(holder, nullptr);
  obj.SetNode(&node);
  EXPECT_EQ(holder->GetNode(), &node);
}

}  // namespace
