// A player on the game's jet ski: the turbo becomes the craft's push, and a push the craft
// refuses costs nothing.
#include "PlayersTestSupport.h"
#include "engine/physics/ForceList.h"
#include "game/craft/PWCPlayerCraft.h"
#include "platform/Exception.h"

namespace {

class JetSkiTest : public PlayerWorld {
protected:
  // A jet ski under the scene with the sample boat's body (no model needed).
  THumanPlayer* AddJetSki() {
    auto* craft = scene.CreateChild<TPersonalWaterCraft>("Craft");
    auto body = std::make_unique<TPowerBoat>(craft);
    body->LoadParams(MakeSampleBoatDesc());
    body->PlaceOnWater();
    craft->SetPowerBoat(std::move(body));
    jetSki = craft;
    auto player = TPlayer::Create<THumanPlayer>(std::make_unique<TPWCPlayerCraft>(*craft), TPlayerServices{&input, &events});
    player->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);
    THumanPlayer* raw = player.get();
    players.push_back(std::move(player));
    return raw;
  }
  TPersonalWaterCraft* jetSki = nullptr;
};

}  // namespace

TEST_F(JetSkiTest, TurboPushesTheCraftAndARefusedPushKeepsTheEnergy) {
  THumanPlayer* player = AddJetSki();
  player->AddTurbo(30);
  player->FireTurbo();
  ASSERT_TRUE(jetSki->Boosting());
  EXPECT_FLOAT_EQ(jetSki->GetBoostTime(), 1.5f);
  ASSERT_NE(jetSki->GetBoostForce(), nullptr);
  EXPECT_FLOAT_EQ(jetSki->GetBoostForce()->GetForce(0).Force.x, TPersonalWaterCraft::kBoostForce);

  // The player's turbo has burnt down while the craft's push (timed per rendered frame) still
  // runs: a new request is refused by the craft and costs nothing.
  player->Update(1.6f);
  ASSERT_FALSE(player->TurboRunning());
  player->AddTurbo(50);
  notices.Codes.clear();
  player->FireTurbo();
  EXPECT_EQ(player->TurboEnergy(), 50);
  EXPECT_FALSE(player->TurboRunning());
  EXPECT_EQ(notices.Codes, std::vector<int>{kNoticeTurboNotReady});

  // Once the craft's push is over the energy goes into a new one.
  jetSki->Animate(0, 2.0f);
  ASSERT_FALSE(jetSki->Boosting());
  player->FireTurbo();
  EXPECT_TRUE(player->TurboRunning());
  EXPECT_FLOAT_EQ(jetSki->GetBoostTime(), 2.5f);
}

TEST_F(JetSkiTest, KeyboardSteersTheJetSkiAndFreeingThePlayerFreesTheCraft) {
  THumanPlayer* player = AddJetSki();
  Key(input, VK_RIGHT, true);
  for (int i = 0; i < 4; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(jetSki->GetSteering(), 0.1f, 1e-5f);
  const int children = scene.GetChildCount();
  players.clear();
  EXPECT_EQ(scene.GetChildCount(), children - 1);
  EXPECT_EQ(scene.FindChild("Craft", false), nullptr);
}

TEST_F(JetSkiTest, CraftWithoutBodyIsRefused) {
  auto* craft = scene.CreateChild<TPersonalWaterCraft>("Bare");
  EXPECT_THROW(TPWCPlayerCraft{*craft}, EEngineError);
  EXPECT_THROW(TPWCPlayerCraft{std::make_unique<TPersonalWaterCraft>("Loose")}, EEngineError);
}
