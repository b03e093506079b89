/*
 * Tests the reference counting of TManagedObject and the name registry TManager. An unlocked
 * object frees itself when its count reaches zero and leaves its manager's list. While the manager
 * is locked, such an object stays listed and findable at count 0 until Unlock, a TManagerLock
 * leaving scope, FreeIfUnused or the manager's destructor frees it. Names must be unique without
 * regard to letter case. TCounted adds one to a caller's int on destruction, so each test reads
 * how many objects died.
 */
#include "engine/scene/Scene.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

struct TCounted : TManagedObject {
  explicit TCounted(int* deaths) : deaths_(deaths) {}
  // Every TCounted in a test shares one counter, so its value is the number of objects destroyed
  // so far.
  ~TCounted() override { ++*deaths_; }
  int* deaths_;
};

// A constructor that takes and drops a reference to itself must not free the object.
struct TSelfReferencing : TManagedObject {
  explicit TSelfReferencing(int* deaths) : deaths_(deaths) {
    TRefPtr<TSelfReferencing> self(this);
    // countInside is 2, so the count was already 1 before self took its reference. Dropping self
    // at the end of the constructor takes it back to 1, not 0, and the object survives.
    countInside = GetRefCount();
  }
  ~TSelfReferencing() override { ++*deaths_; }
  int* deaths_;
  int countInside = 0;
};

TEST(ManagedObject, CountsReferencesAndFreesItselfAtZero) {
  int deaths = 0;
  TRefPtr<TCounted> ref = MakeManaged<TCounted>(&deaths);
  // The TRefPtr returned by MakeManaged holds the only reference.
  EXPECT_EQ(ref->GetRefCount(), 1);
  {
    TRefPtr<TCounted> copy = ref;
    EXPECT_EQ(ref->GetRefCount(), 2);
  }
  EXPECT_EQ(ref->GetRefCount(), 1);
  // The count drops to zero with no manager involved, so the object is freed at once.
  ref.reset();
  EXPECT_EQ(deaths, 1);

  TRefPtr<TSelfReferencing> s = MakeManaged<TSelfReferencing>(&deaths);
  EXPECT_EQ(s->countInside, 2);
  EXPECT_EQ(s->GetRefCount(), 1);
  s.reset();
  EXPECT_EQ(deaths, 2);
}

TEST(Manager, ObjectReleasedWhileLockedSurvivesUntilUnlock) {
  int deaths = 0;
  TManager manager;
  TRefPtr<TCounted> kept = MakeManaged<TCounted>(&deaths);
  TRefPtr<TCounted> dropped = MakeManaged<TCounted>(&deaths);
  TRefPtr<TCounted> dropped2 = MakeManaged<TCounted>(&deaths);
  manager.Add("b_kept", "b.tga", kept.get());
  manager.Add("a_dropped", "a.tga", dropped.get());
  manager.Add("c_dropped", "c.tga", dropped2.get());

  manager.Lock();
  dropped.reset();
  dropped2.reset();
  EXPECT_EQ(deaths, 0);
  // Find ignores letter case, and the dropped object is still listed with a count of 0.
  ASSERT_NE(manager.Find("A_DROPPED"), nullptr);
  EXPECT_EQ(manager.Find("a_dropped")->GetRefCount(), 0);
  EXPECT_EQ(manager.GetCount(), 3);

  // Picked up again before the unlock: it lives on.
  TRefPtr<TManagedObject> revived(manager.Find("c_dropped"));

  // Unlock frees only listed objects still at count 0. a_dropped dies, while c_dropped, now held
  // by revived, survives along with b_kept.
  manager.Unlock();
  EXPECT_FALSE(manager.IsLocked());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(manager.GetCount(), 2);
  EXPECT_EQ(manager.Find("a_dropped"), nullptr);
  EXPECT_EQ(manager.Find("b_kept"), kept.get());
  // The source name is kept exactly as it was given to Add.
  EXPECT_EQ(kept->GetSourceName(), "b.tga");

  // Unlocked: the last reference frees at once, and the object leaves the list.
  revived.reset();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(manager.GetCount(), 1);
  kept.reset();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST(Manager, NamesAreUniqueWithoutLetterCase) {
  int deaths = 0;
  TManager manager;
  TRefPtr<TCounted> first = MakeManaged<TCounted>(&deaths);
  TRefPtr<TCounted> second = MakeManaged<TCounted>(&deaths);
  manager.Add("Tex", "Tex.png", first.get());
  try {
    // A name that differs only in letter case counts as a duplicate, so Add throws.
    manager.Add("tex", "other.png", second.get());
    ADD_FAILURE() << "duplicate accepted";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  // The refused object was not touched and frees cleanly.
  EXPECT_EQ(second->GetManager(), nullptr);
  EXPECT_EQ(second->GetName(), "");
  // The first object keeps its name in its original spelling, "Tex".
  EXPECT_EQ(manager.Find("TEX"), first.get());
  EXPECT_EQ(first->GetName(), "Tex");
  second.reset();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(manager.GetCount(), 1);
}

TEST(Manager, RemoveAndFreeIfUnused) {
  int deaths = 0;
  TManager manager;
  TRefPtr<TCounted> obj = MakeManaged<TCounted>(&deaths);
  manager.Add("Foo", "", obj.get());
  // Remove unlists and detaches the object but does not free it, since obj still holds a
  // reference.
  manager.Remove(obj.get());
  EXPECT_EQ(obj->GetManager(), nullptr);
  try {
    // The object is no longer listed, so a second Remove throws with the object's name.
    manager.Remove(obj.get());
    ADD_FAILURE() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Can't unload object obj Foo");
  }
  // FreeIfUnused returns false while obj holds a reference, and nothing is freed.
  EXPECT_FALSE(obj->FreeIfUnused());

  // An object nobody referenced yet (count 0) is freed by FreeIfUnused.
  TManagedObject* raw = nullptr;
  {
    TRefPtr<TCounted> tmp = MakeManaged<TCounted>(&deaths);
    manager.Add("tmp", "", tmp.get());
    // Locking before tmp leaves scope means the count reaching zero does not free the object.
    manager.Lock();
    raw = tmp.get();
  }
  EXPECT_EQ(deaths, 0);
  // FreeIfUnused frees the object and also takes it off the manager's list.
  EXPECT_TRUE(raw->FreeIfUnused());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(manager.GetCount(), 0);
  // Unlocks an empty list, leaving nothing more to free.
  manager.Unlock();
}

// Holds a reference to another object of the same manager (as a cube map may hold its faces).
struct THolder : TCounted {
  // held_ adds a reference to the held object, which is dropped when the THolder is destroyed.
  THolder(int* deaths, TManagedObject* held) : TCounted(deaths), held_(held) {}
  TRefPtr<TManagedObject> held_;
};

TEST(Manager, UnlockFreesEveryUnusedObjectEvenWhenFreeingOneReleasesAnother) {
  int deaths = 0;
  TManager manager;
  TRefPtr<TCounted> a = MakeManaged<TCounted>(&deaths);
  TRefPtr<TCounted> b = MakeManaged<TCounted>(&deaths);
  TRefPtr<THolder> c = MakeManaged<THolder>(&deaths, a.get());  // keeps a alive
  TRefPtr<TCounted> d = MakeManaged<TCounted>(&deaths);
  manager.Add("a", "", a.get());
  manager.Add("b", "", b.get());
  manager.Add("c", "", c.get());
  manager.Add("d", "", d.get());
  manager.Lock();
  a.reset();
  b.reset();
  c.reset();
  d.reset();
  EXPECT_EQ(deaths, 0);
  // Freeing c frees a, ahead of it in the list; d behind it must not be skipped.
  manager.Unlock();
  // All four die: a, b and d are at count 0, and destroying c drops a's last reference.
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST(Manager, LockGuardUnlocksWhenTheScopeThrows) {
  int deaths = 0;
  TManager manager;
  TRefPtr<TCounted> obj = MakeManaged<TCounted>(&deaths);
  manager.Add("obj", "", obj.get());
  try {
    // The guard locks on construction and unlocks in its destructor, which also runs while the
    // exception unwinds.
    TManagerLock lock(manager);
    EXPECT_TRUE(manager.IsLocked());
    obj.reset();
    EXPECT_EQ(deaths, 0);
    throw EEngineError("reload failed");
  } catch (const EEngineError&) {
  }
  EXPECT_FALSE(manager.IsLocked());
  // The unlock during unwinding freed obj and emptied the list.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST(Manager, DestroyedWhileLockedFreesTheObjectsNobodyHolds) {
  int deaths = 0;
  TRefPtr<TCounted> held = MakeManaged<TCounted>(&deaths);
  {
    TManager manager;
    TRefPtr<TCounted> dropped = MakeManaged<TCounted>(&deaths);
    manager.Add("held", "", held.get());
    manager.Add("dropped", "", dropped.get());
    manager.Lock();
    dropped.reset();
  }
  EXPECT_EQ(deaths, 1);  // not leaked
  // The surviving object is detached from the destroyed manager.
  EXPECT_EQ(held->GetManager(), nullptr);
  held.reset();
  EXPECT_EQ(deaths, 2);
}

TEST(Manager, DestroyedManagerLeavesNoDanglingLinks) {
  int deaths = 0;
  TRefPtr<TCounted> obj = MakeManaged<TCounted>(&deaths);
  {
    TManager manager;
    manager.Add("x", "", obj.get());
  }
  // The manager's destructor cleared the object's link, so the reset below touches only the
  // object.
  EXPECT_EQ(obj->GetManager(), nullptr);
  obj.reset();  // must not reach into the dead manager
  EXPECT_EQ(deaths, 1);
}

}  // namespace
