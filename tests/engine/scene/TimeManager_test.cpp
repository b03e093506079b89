/*
 * Tests how the time manager animates objects registered on numbered lists when one list is
 * updated, and above all what happens when Animate changes the lists while a pass is running.
 * TProbe logs its name on each Animate and runs a test-supplied action from inside that call. The
 * action registers, unregisters, throws, clears the manager or starts a nested pass. The fixture
 * then checks the log order, the list counts and that no empty slot is left behind. Each test ends
 * with Clear so that no registration points at the probes when they go out of scope.
 */
#include "engine/scene/Scene.h"
#include "platform/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Logs its name on every Animate and runs an optional action from inside it.
struct TProbe : TAnimableBase {
  TProbe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void Animate(int timerId, float deltaTime) override {
    log_->push_back(name_);
    lastTimerId = timerId;
    lastDelta = deltaTime;
    // The action runs after logging, so a probe that throws or unregisters itself is still logged
    // for this call.
    if (action) action();
  }
  std::string name_;
  std::vector<std::string>* log_;
  std::function<void()> action;
  int lastTimerId = 0;
  float lastDelta = 0.0f;
};

class TimeManagerTest : public ::testing::Test {
protected:
  // Fails for any null slot, so it checks that entries removed during a pass were compacted away
  // afterward.
  void ExpectNoEmptySlots(int list) {
    for (int i = 0; i < tm.GetCount(list); ++i) EXPECT_NE(tm.GetAnim(list, i), nullptr) << "slot " << i;
  }
  std::vector<std::string> log;
  TTimeManager tm;
};

// a and b are on list 0 and c is on list 2; Update of one list animates only that list. Each call
// passes -1 as the timer id and the given delta unchanged.
TEST_F(TimeManagerTest, AnimatesInListOrderWithTheListsDeltaTime) {
  TProbe a("a", &log), b("b", &log), c("c", &log);
  tm.RegisterAnim(&a, 0);
  tm.RegisterAnim(&b, 0);
  tm.RegisterAnim(&c, 2);
  tm.Update(0, 0.5f);
  EXPECT_THAT(log, ElementsAre("a", "b"));
  EXPECT_EQ(a.lastTimerId, -1);
  EXPECT_EQ(a.lastDelta, 0.5f);
  tm.Update(2, 0.0125f);
  EXPECT_THAT(log, ElementsAre("a", "b", "c"));
  // The list a probe is registered on is kept in its reserved data.
  EXPECT_EQ(c.GetAnimReserved()->ListIndex, 2);
  tm.Update(1, 0.025f);  // empty list
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(tm.IsUpdating());
  tm.Clear();
}

// Inside its own Animate the unregistered probe is still counted as an update in progress with
// changes pending. The second pass animates only a and c, and the list shrinks to 2 with no gap.
TEST_F(TimeManagerTest, SelfUnregisterIsAnimatedOnceAndLeavesNoEmptySlot) {
  TProbe a("a", &log), self("self", &log), c("c", &log);
  tm.RegisterAnim(&a, 0);
  tm.RegisterAnim(&self, 0);
  tm.RegisterAnim(&c, 0);
  self.action = [&] {
    tm.UnregisterAnim(&self);
    EXPECT_TRUE(tm.IsUpdating());
    EXPECT_TRUE(tm.IsChanged());
  };
  tm.Update(0, 0.1f);
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("a", "self", "c", "a", "c"));
  EXPECT_FALSE(tm.IsManaged(&self));
  EXPECT_EQ(self.GetAnimReserved(), nullptr);
  EXPECT_EQ(tm.GetCount(0), 2);
  ExpectNoEmptySlots(0);
  EXPECT_FALSE(tm.IsUpdating());
  tm.Clear();
}

// Trace: the first pass logs only "first". later is skipped because it is unregistered before its
// turn, and added is appended but not reached in this pass. The second pass on list 0 logs first
// and added, and list 1 now holds only later.
TEST_F(TimeManagerTest, RegisterAndUnregisterOthersDuringAPass) {
  TProbe first("first", &log), later("later", &log), added("added", &log), other("other", &log);
  tm.RegisterAnim(&first, 0);
  tm.RegisterAnim(&later, 0);
  tm.RegisterAnim(&other, 1);
  bool done = false;
  first.action = [&] {
    if (done) return;
    done = true;
    tm.UnregisterAnim(&later);     // not yet animated in this pass: skipped from now on
    tm.RegisterAnim(&added, 0);    // appended: first animated in the next pass
    tm.UnregisterAnim(&other);     // on another list
    tm.RegisterAnim(&later, 1);    // registered again at once, elsewhere
  };
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("first"));
  ExpectNoEmptySlots(0);
  ExpectNoEmptySlots(1);
  EXPECT_EQ(tm.GetCount(1), 1);
  tm.Update(0, 0.1f);
  tm.Update(1, 0.1f);
  EXPECT_THAT(log, ElementsAre("first", "first", "added", "later"));
  tm.Clear();
}

// Registering an object that is already managed throws with this message on any list and leaves
// the count unchanged. Unregistering an unmanaged object or null does nothing.
TEST_F(TimeManagerTest, DoubleRegisterIsAnErrorUntilUnregistered) {
  TProbe a("a", &log);
  tm.RegisterAnim(&a, 0);
  for (int list : {0, 1, 2}) {
    try {
      tm.RegisterAnim(&a, list);
      ADD_FAILURE() << "registered twice on list " << list;
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "TAnimationManager.RegisterAnim: object already managed. ");
    }
  }
  EXPECT_EQ(tm.GetCount(0), 1);
  tm.UnregisterAnim(&a);
  EXPECT_FALSE(tm.IsManaged(&a));
  EXPECT_EQ(tm.GetCount(0), 0);
  tm.UnregisterAnim(&a);  // not managed: nothing
  tm.UnregisterAnim(nullptr);
  EXPECT_FALSE(tm.IsManaged(nullptr));
  tm.RegisterAnim(&a, 2);
  EXPECT_EQ(tm.GetCount(2), 1);
  EXPECT_EQ(a.GetAnimReserved()->ListIndex, 2);
  tm.Clear();
  EXPECT_EQ(a.GetAnimReserved(), nullptr);
  EXPECT_EQ(tm.GetCount(2), 0);
}

// While paused, Update animates nothing and the registration stays in place.
TEST_F(TimeManagerTest, PausedManagerAnimatesNothing) {
  TProbe a("a", &log);
  tm.RegisterAnim(&a, 0);
  tm.SetPaused(true);
  tm.Update(0, 0.1f);
  EXPECT_TRUE(log.empty());
  tm.SetPaused(false);
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("a"));
  tm.Clear();
}

// gone unregisters itself and thrower throws before after is reached. The exception leaves Update,
// the pass is marked finished and gone's slot is compacted. The next pass animates only after.
TEST_F(TimeManagerTest, ExceptionInAnimateDoesNotLeaveThePassRunning) {
  TProbe gone("gone", &log), thrower("thrower", &log), after("after", &log);
  tm.RegisterAnim(&gone, 0);
  tm.RegisterAnim(&thrower, 0);
  tm.RegisterAnim(&after, 0);
  gone.action = [&] { tm.UnregisterAnim(&gone); };
  thrower.action = [&] { throw std::runtime_error("boom"); };
  EXPECT_THROW(tm.Update(0, 0.1f), std::runtime_error);
  EXPECT_FALSE(tm.IsUpdating());
  ExpectNoEmptySlots(0);
  // Not updating any more: unregistering removes at once.
  tm.UnregisterAnim(&thrower);
  EXPECT_EQ(tm.GetCount(0), 1);
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("gone", "thrower", "after"));
  tm.Clear();
}

// The inner pass on list 1 unregisters victim, which is still ahead in the outer pass on list 0.
// victim is never animated, and list 0 keeps one entry.
TEST_F(TimeManagerTest, PassRunFromInsideAnotherPassKeepsTheOuterOneSafe) {
  TProbe outer("outer", &log), victim("victim", &log), inner("inner", &log);
  tm.RegisterAnim(&outer, 0);
  tm.RegisterAnim(&victim, 0);
  tm.RegisterAnim(&inner, 1);
  outer.action = [&] { tm.Update(1, 0.1f); };
  inner.action = [&] { tm.UnregisterAnim(&victim); };
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("outer", "inner"));
  EXPECT_FALSE(tm.IsUpdating());
  EXPECT_EQ(tm.GetCount(0), 1);
  tm.Clear();
}

// Clear from inside a's Animate stops the pass before b and leaves nothing registered, so no Clear
// is needed at the end.
TEST_F(TimeManagerTest, ClearDuringAPassEndsItCleanly) {
  TProbe a("a", &log), b("b", &log);
  tm.RegisterAnim(&a, 0);
  tm.RegisterAnim(&b, 0);
  a.action = [&] { tm.Clear(); };
  tm.Update(0, 0.1f);
  EXPECT_THAT(log, ElementsAre("a"));
  EXPECT_EQ(tm.GetCount(0), 0);
  EXPECT_FALSE(tm.IsManaged(&b));
}

}  // namespace
