// The jet ski's driving model and the keyboard driver that feeds it.
#include "PlayersTestSupport.h"

namespace {

using DrivingTest = PlayerWorld;

// The craft tipped by angle about its own axis (Y: the nose rises, X: it rolls).
void Tilt(TSceneNode& Node, const TVec3& Axis, float Angle) {
  const float c = std::cos(Angle), s = std::sin(Angle);
  if (Axis.y != 0.0f)
    Node.SetOrientation(Vec3Make(0, 1, 0), Vec3Make(-s, 0, c));
  else
    Node.SetOrientation(Vec3Make(0, c, s), Vec3Make(0, -s, c));
  Node.UpdateWorld(true);
}


}  // namespace

TEST(PWCDriving, SteeringRateFallsWithSpeedToItsFloor) {
  const std::pair<float, float> cases[] = {{0.0f, 2.0f}, {13.5f, 1.0f}, {18.9f, 0.6f}, {27.0f, 0.6f}, {60.0f, 0.6f}};
  for (auto [speed, rate] : cases) EXPECT_NEAR(TPWCDriving::SteeringRate(speed), rate, 1e-5f) << speed;
}

TEST(PWCDriving, LeanIsTheSteeperOfPitchAndRoll) {
  const float c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  struct TCase {
    TVec3 X, Y;
    float Lean;
  };
  const TCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0.0f},
      {{c, 0, s}, {0, 1, 0}, std::tan(kPi / 6)},     // nose up 30 degrees
      {{1, 0, 0}, {0, c, -s}, std::tan(kPi / 6)},    // rolled 30 degrees
      {{0.6f, 0, 0.8f}, {0, 1, 0}, 1.0f},            // steeper than 45 degrees
      {{0, 0, 1}, {0, 1, 0}, 0.0f},                  // straight up: no horizontal part
  };
  for (const TCase& t : cases) EXPECT_NEAR(TPWCDriving::Lean(t.X, t.Y), t.Lean, 1e-5f);
}

TEST_F(DrivingTest, HeldThrottleRisesOnLevelWaterAndIsHeldBackInATilt) {
  struct TCase {
    const char* Name;
    TVec3 TiltAxis;
    float Angle;
    float Before;
    float After;
  };
  const TCase cases[] = {
      {"level, from rest", {0, 1, 0}, 0.0f, 0.0f, kStep},
      {"level, near full", {0, 1, 0}, 0.0f, 0.995f, 1.0f},
      {"pitched 45, under way", {0, 1, 0}, kPi / 4, 0.5f, 0.46f},
      {"pitched 45, from rest", {0, 1, 0}, kPi / 4, 0.0f, kStep},
      {"rolled 30, below the limit", {1, 0, 0}, kPi / 6, 0.4f, 0.4f + kStep},
      {"rolled 30, above the limit", {1, 0, 0}, kPi / 6, 0.5f, 0.46f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THumanPlayer* player = AddHuman();
    Tilt(lastCraft->Node(), c.TiltAxis, c.Angle);
    lastCraft->PowerBoat().SetThrottle(c.Before);
    player->Driving()->Accelerate(kStep);
    EXPECT_NEAR(lastCraft->PowerBoat().Throttle, c.After, 1e-5f);
  }
}

TEST_F(DrivingTest, KeyboardDriverPollsThrottleAndSteeringEveryStep) {
  THumanPlayer* player = AddHuman();
  auto& driving = static_cast<TPWCDriving&>(*player->Driving());
  TPowerBoat& boat = lastCraft->PowerBoat();

  // Held throttle: +1 per second up to 1; the power bar follows.
  Key(input, VK_UP, true);
  for (int i = 0; i < 40; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(boat.Throttle, 0.5f, 1e-4f);
  EXPECT_NEAR(driving.Power, 0.5f, 1e-4f);
  for (int i = 0; i < 60; ++i) player->PhysicsStep(kStep);
  EXPECT_FLOAT_EQ(boat.Throttle, 1.0f);
  EXPECT_FLOAT_EQ(driving.Power, 1.0f);

  // Released: both fall by 9 % per step.
  Key(input, VK_UP, false);
  player->PhysicsStep(kStep);
  EXPECT_NEAR(boat.Throttle, 0.91f, 1e-5f);
  EXPECT_NEAR(driving.Power, 0.91f, 1e-5f);

  // At rest the rudder turns 2 rad/s; both arrows held cancel out.
  Key(input, VK_RIGHT, true);
  for (int i = 0; i < 4; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(lastCraft->GetSteering(), 0.1f, 1e-5f);
  Key(input, VK_LEFT, true);
  for (int i = 0; i < 4; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(lastCraft->GetSteering(), 0.1f, 1e-5f);
  Key(input, VK_RIGHT, false);
  for (int i = 0; i < 10; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(lastCraft->GetSteering(), -0.15f, 1e-5f);
  // The rudder stops at its largest angle.
  for (int i = 0; i < 100; ++i) player->PhysicsStep(kStep);
  EXPECT_NEAR(lastCraft->GetSteering(), -30.0f * kPi / 180.0f, 1e-5f);
}

TEST_F(DrivingTest, ProgramWithoutTheButtonsCoasts) {
  auto player = TPlayer::Create<THumanPlayer>(std::make_unique<TBoatCraft>(scene, TVec3{}), TPlayerServices{});
  player->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);
  player->Craft().PowerBoat().SetThrottle(0.5f);
  player->PhysicsStep(kStep);
  EXPECT_NEAR(player->Craft().PowerBoat().Throttle, 0.455f, 1e-5f);
  player->AddTurbo(10);
  player->FireTurbo();  // no display: the notices go nowhere
  EXPECT_EQ(player->TurboEnergy(), 10);
}
