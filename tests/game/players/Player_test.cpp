// Players: the turbo and its notices, the human's rescue and turbo keys, driver classes and
// the order of a physics step.
#include "PlayersTestSupport.h"

namespace {

using PlayerTest = PlayerWorld;

// Burns the running push down in logic steps of dt; returns the seconds it ran and the gauge
// after each step.
float BurnTurbo(TPlayer& Player, float dt, std::vector<int>& Gauges) {
  float seconds = 0.0f;
  // The 60 s cap ends the loop if the push never stops running, so a turbo that never burns out
  // fails the test instead of hanging it.
  while (Player.TurboRunning() && seconds < 60.0f) {
    Player.Update(dt);
    seconds += dt;
    // The gauge is read after each Update, so the last entry is the gauge on the step where the
    // push ended.
    Gauges.push_back(Player.TurboGauge());
  }
  return seconds;
}

}  // namespace

TEST_F(PlayerTest, TurboBurnsEnergyOverFiveSecondsPerHundred) {
  struct TCase {
    int Energy;
    float Seconds;
  };
  // Each case follows 5 s per 100 energy: 30 gives 1.5 s, 100 gives 5 s and 55 gives 2.75 s.
  for (const TCase c : {TCase{30, 1.5f}, TCase{100, 5.0f}, TCase{55, 2.75f}}) {
    SCOPED_TRACE(c.Energy);
    THumanPlayer* player = AddHuman();
    player->AddTurbo(c.Energy);
    EXPECT_TRUE(player->CanFireTurbo());
    player->FireTurbo();
    ASSERT_TRUE(player->TurboRunning());
    // Firing moves all the energy into the push: the energy drops to 0, the gauge shows the fired
    // amount, and the craft gets one boost of the matching length.
    EXPECT_EQ(player->TurboEnergy(), 0);
    ASSERT_EQ(lastCraft->Boosts.size(), 1u);
    EXPECT_FLOAT_EQ(lastCraft->Boosts[0], c.Seconds);
    EXPECT_EQ(player->TurboGauge(), c.Energy);

    std::vector<int> gauges;
    const float ran = BurnTurbo(*player, 0.05f, gauges);
    // The loop counts whole 0.05 s steps, so the run can overshoot the exact length by up to one
    // step.
    EXPECT_NEAR(ran, c.Seconds, 0.051f);
    // The gauge counts down to 0 without going back up, then shows the energy again.
    for (size_t i = 1; i < gauges.size(); ++i) EXPECT_LE(gauges[i], gauges[i - 1]);
    EXPECT_EQ(gauges.back(), 0);
    EXPECT_FALSE(player->TurboRunning());
  }
}

TEST_F(PlayerTest, RefusedTurboGivesExactlyOneNotReadyNoticeAndKeepsTheEnergy) {
  struct TCase {
    const char* Name;
    int Energy;
    bool AlreadyRunning;
    bool CraftAccepts;
    int EnergyAfter;
  };
  const TCase cases[] = {
      {"too little energy", 29, false, true, 29},
      {"no energy", 0, false, true, 0},
      {"a push runs", 60, true, true, 60},
      // The craft's own push still runs (its clock and the player's differ): nothing is spent.
      {"craft refuses the push", 80, false, false, 80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THumanPlayer* player = AddHuman();
    // For the running case, 40 energy is fired first so a push is already running, and then the
    // case's 60 is added on top of the emptied energy.
    if (c.AlreadyRunning) {
      player->AddTurbo(40);
      player->FireTurbo();
      ASSERT_TRUE(player->TurboRunning());
    }
    player->AddTurbo(c.Energy);
    // Set before firing, so in the last case the craft's refusal alone decides the outcome.
    lastCraft->AcceptBoost = c.CraftAccepts;
    const size_t boosts = lastCraft->Boosts.size();
    notices.Codes.clear();

    player->FireTurbo();
    EXPECT_EQ(notices.Codes, std::vector<int>{kNoticeTurboNotReady});
    EXPECT_EQ(player->TurboEnergy(), c.EnergyAfter);
    EXPECT_EQ(player->TurboRunning(), c.AlreadyRunning);
    // The boost count is compared only where the craft accepts pushes, since there a refused fire
    // must not reach the craft at all.
    if (c.CraftAccepts) {
      EXPECT_EQ(lastCraft->Boosts.size(), boosts);
    }
  }
}

TEST_F(PlayerTest, FiredTurboNoticesOnceAndEnergyGainedMeanwhileIsKept) {
  THumanPlayer* player = AddHuman();
  player->AddTurbo(50);
  notices.Codes.clear();
  player->FireTurbo();
  EXPECT_EQ(notices.Codes, std::vector<int>{kNoticeTurboFired});

  player->AddTurbo(20);
  EXPECT_EQ(player->TurboEnergy(), 20);
  EXPECT_EQ(player->TurboGauge(), 50);  // the running push, not the new energy
  std::vector<int> gauges;
  BurnTurbo(*player, 0.1f, gauges);
  // Once the 50 push has burnt out, the gauge shows the 20 gained while it ran.
  EXPECT_EQ(player->TurboGauge(), 20);
}

TEST_F(PlayerTest, EnergyStopsAtHundredAndEveryGainIsNoticed) {
  THumanPlayer* player = AddHuman();
  player->AddTurbo(70);
  // 70 + 70 stops at 100, and the later 5 is lost, yet each of the three calls still raises a gain
  // notice.
  player->AddTurbo(70);
  EXPECT_EQ(player->TurboEnergy(), 100);
  player->AddTurbo(5);
  EXPECT_EQ(player->TurboEnergy(), 100);
  EXPECT_EQ(notices.Count(kNoticeTurboGained), 3);
  EXPECT_EQ(notices.Codes.size(), 3u);
}

TEST_F(PlayerTest, RescueAndTurboKeysFollowTheMode) {
  struct TCase {
    const char* Name;
    bool Controls;
    bool Turbo;
    int Rescues;
    bool Fired;
  };
  const TCase cases[] = {
      {"controls on", true, true, 1, true},
      {"turbo off", true, false, 1, false},
      {"countdown or finished", false, true, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    players.clear();  // one human at a time holds the keys
    THumanPlayer* player = AddHuman();
    player->AddTurbo(100);
    // These mode flags decide whether R reaches the mode's rescue and whether Space fires the
    // turbo.
    lastMode->Controls = c.Controls;
    lastMode->Turbo = c.Turbo;
    for (int key : {int('R'), VK_SPACE}) {
      Key(input, key, true);
      Key(input, key, false);
    }
    EXPECT_EQ(lastMode->Rescues, c.Rescues);
    EXPECT_EQ(player->TurboRunning(), c.Fired);
    // A fired push takes all 100 energy; with no fire the energy is kept.
    EXPECT_EQ(player->TurboEnergy(), c.Fired ? 0 : 100);
  }
}

TEST_F(PlayerTest, KeysReachNoPlayerAfterItIsFreedOrWithoutAMode) {
  THumanPlayer* player = AddHuman();
  // With no mode, Space fires nothing even with full energy.
  player->SetPlayerMode(nullptr);
  player->AddTurbo(100);
  Key(input, VK_SPACE, true);
  EXPECT_FALSE(player->TurboRunning());

  players.clear();
  // Freeing the players clears every input event's listener, so the R press below has no player to
  // call.
  for (int i = 0; i < input.EventCount(); ++i) EXPECT_EQ(input.GetEvent(i)->Listener(), nullptr);
  Key(input, 'R', true);  // nothing to call
}

namespace {

// Raised by the counting constructors and lowered by their destructors, so they show how many
// drivers and driving models are alive.
int driversAlive = 0;
int drivingsAlive = 0;

struct TCountingDriver : TDriver {
  explicit TCountingDriver(TPlayer& Player) : TDriver(Player) { ++driversAlive; }
  ~TCountingDriver() override { --driversAlive; }
  void Drive(float) override { ++Drives; }
  int Drives = 0;
};

struct TCountingDriving : TPWCDriving {
  explicit TCountingDriving(IPlayerCraft& Craft) : TPWCDriving(Craft) { ++drivingsAlive; }
  ~TCountingDriving() override { --drivingsAlive; }
};

}  // namespace

TEST_F(PlayerTest, NewDriverClassesFreeTheOldDriverAndDrivingModel) {
  THumanPlayer* player = AddHuman();
  // Setting the classes three times leaves one of each alive: each call frees the driver and
  // driving model it replaces.
  for (int i = 0; i < 3; ++i) player->SetDriverClasses(DriverClass<TCountingDriver>, DrivingClass<TCountingDriving>);
  EXPECT_EQ(driversAlive, 1);
  EXPECT_EQ(drivingsAlive, 1);
  players.clear();
  EXPECT_EQ(driversAlive, 0);
  EXPECT_EQ(drivingsAlive, 0);
}

TEST_F(PlayerTest, PhysicsStepDrivesOnlyWhileControlsAreOnAndAlwaysStepsTheMode) {
  THumanPlayer* player = AddHuman();
  player->SetDriverClasses(DriverClass<TCountingDriver>, DrivingClass<TPWCDriving>);
  auto& driver = static_cast<TCountingDriver&>(*player->Driver());
  player->PhysicsStep(kStep);
  lastMode->Controls = false;
  // With controls off the driver is skipped but the mode is still stepped: 1 drive and 2 mode
  // steps.
  player->PhysicsStep(kStep);
  EXPECT_EQ(driver.Drives, 1);
  EXPECT_EQ(lastMode->Steps, 2);

  player->SetPlayerMode(nullptr);
  // With no mode the driver drives again, bringing the count to 2.
  player->PhysicsStep(kStep);
  EXPECT_EQ(driver.Drives, 2);

  auto mode = std::make_unique<TTestMode>(*player);
  TTestMode* raw = mode.get();
  player->SetPlayerMode(std::move(mode));
  // Update reaches the newly set mode.
  player->Update(0.1f);
  EXPECT_EQ(raw->Updates, 1);
}
