// The gate run on the "Trial" game scene of the shipped data: the checkpoints in order, the
// first gate reached by driving, the others crossed in place; a gate passed on the wrong side
// sends the craft back to the start; Esc goes home. Skipped without a GL display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/PowerBoat.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "game/GameSession.h"
#include "platform/KeyCodes.h"
#include "tests/game/manager/GameGLSupport.h"
#include "tests/support/Snapshot.h"

namespace {

class TrialGLTest : public GameGLTest {
protected:
  // The craft at rest at (x, y) heading along +X, where the run's gates are lined up.
  static void PlaceAt(TTrialSession& trial, float x, float y) {
    TSceneNode& craft = trial.Player()->Craft().Node();
    TMat4& m = craft.GetLocalMatrixRef();
    m = Mat4Identity;
    m.SetTranslation({x, y, 0.0f});
    craft.UpdateWorld(true);
    trial.Player()->Craft().PowerBoat().SetVelocity({0, 0, 0});
  }
};

TEST_F(TrialGLTest, GatesArePassedInOrderAndAWrongSideStartsAgain) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(dynamic_cast<THomeSession*>(manager_->Session()), nullptr);
  manager_->Request(std::make_unique<TTrialSessionParams>());
  auto* trial = WaitFor<TTrialSession>(100);
  ASSERT_NE(trial, nullptr);

  // The gates of the scene, by order; the craft on the "Start" marker.
  const auto& gates = trial->Gates();
  ASSERT_EQ(gates.size(), 6u);
  for (size_t i = 0; i < gates.size(); ++i) EXPECT_EQ(gates[i]->Order, int(i));
  EXPECT_EQ(trial->NextGate(), 0);
  const TVec3 start =
      manager_->GameScene()->GetLayer("Helpers", false)->FindObject("Start")->GetLocalMatrixRef().Translation();
  const TVec3 placed = trial->Player()->Craft().Node().GetWorldMatrixRef().Translation();
  EXPECT_NEAR(placed.x, start.x, 1e-3f);
  EXPECT_NEAR(placed.y, start.y, 1e-3f);

  // Full throttle from the start reaches and passes the first gate.
  Steps(5);
  Key(VK_UP, true);
  for (int i = 0; i < 600 && trial->NextGate() == 0; ++i) Steps(1);
  Key(VK_UP, false);
  ASSERT_EQ(trial->NextGate(), 1) << "the craft is at x "
                                  << trial->Player()->Craft().Node().GetWorldMatrixRef().Translation().x;
  Frames(1);
  TSnapshot::Read(kWidth, kHeight).WritePng("game_trial_first_gate");

  // A later gate crossed first does not count.
  PlaceAt(*trial, gates[3]->GetPosition().x, -240.0f);
  Steps(1);
  EXPECT_EQ(trial->NextGate(), 1);
  // The next gate on its wrong side: back to the start, the run from the first gate again.
  const TVec3 wrong = gates[1]->GetPosition() - gates[1]->GateDirection * 4.0f;
  PlaceAt(*trial, wrong.x, wrong.y);
  Steps(1);
  EXPECT_EQ(trial->NextGate(), 0);
  const TVec3 back = trial->Player()->Craft().Node().GetWorldMatrixRef().Translation();
  EXPECT_NEAR(back.x, start.x, 0.5f);
  EXPECT_NEAR(back.y, start.y, 0.5f);

  // Every gate on its side, in order: the run is complete.
  for (size_t i = 0; i < gates.size(); ++i) {
    const TVec3 right = gates[i]->GetPosition() + gates[i]->GateDirection * 4.0f;
    PlaceAt(*trial, right.x, right.y);
    Steps(1);
    EXPECT_EQ(trial->NextGate(), i + 1 < gates.size() ? int(i + 1) : -1) << "gate " << i;
  }

  // Esc leaves for the dock.
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  EXPECT_NE(WaitFor<THomeSession>(100), nullptr);
}

}  // namespace
