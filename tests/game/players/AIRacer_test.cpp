// Computer racers on flat water: they follow their lane round a loop of nav points and turn
// round when placed against the course.
#include <cmath>

#include "../scene/SceneTestSupport.h"
#include "PlayersTestSupport.h"
#include "engine/physics/PowerBoat.h"
#include "game/race/AIRacer.h"
#include "game/race/Course.h"
#include "game/race/PWCDriving.h"

namespace {

class AIRacerTest : public GameWorld {
protected:
  AIRacerTest() : water(0.0f, 0.0f, 20.0f) { SetCurrentWater(&water); }
  ~AIRacerTest() override {
    if (CurrentWater() == &water) SetCurrentWater(nullptr);
  }
  // The racer and the course go before the game scene's nav points.
  void TearDown() override {
    racer.reset();
    course.reset();
    GameWorld::TearDown();
  }

  // An 8-point loop round an ellipse, counter-clockwise, nav points looking along it.
  void Loop(float rx, float ry) {
    for (int i = 0; i < 8; ++i) {
      const float a = 2 * kPi * float(i) / 8.0f;
      auto* nav = Make<TNavPoint>("nav" + std::to_string(i));
      const float heading = std::atan2(ry * std::cos(a), -rx * std::sin(a));
      nav->SetOrientation(Vec3Make(-std::sin(heading), std::cos(heading), 0.0f), Vec3Make(0, 0, 1));
      nav->SetPosition(Vec3Make(rx * std::cos(a), ry * std::sin(a), 0.0f));
      nav->UpdateWorld(true);
    }
    course = std::make_unique<TCourse>(*scene);
  }
  // A computer racer at position looking along heading, on the lane nearest to it.
  void AddRacer(const TVec3& position, float heading, const std::string& physFile = {}) {
    racer = TPlayer::Create<TPlayer>(std::make_unique<TBoatCraft>(root, position, heading, physFile), TPlayerServices{});
    racer->SetDriverClasses(DriverClass<TAIRacer>, DrivingClass<TPWCDriving>);
    auto& driver = static_cast<TAIRacer&>(*racer->Driver());
    driver.SetCourse(course.get());
    driver.SetLane(course->NearestLane(position));
  }
  void Step() {
    solver.Step(kStep);
    racer->PhysicsStep(kStep);
  }
  // Steps until count nav points from first on were passed in order, or seconds ran out;
  // returns how many were. A nav point is passed when the craft crosses its cross plane with
  // the course, near it.
  int PassNavPoints(int first, int count, float seconds) {
    int passed = 0;
    TVec3 last = Position();
    for (int i = 0; i < int(seconds / kStep) && passed < count; ++i) {
      Step();
      const TNavPoint& nav = *course->GetPoint((first + passed) % course->Count());
      const TVec3 p = Position();
      if (Vec3Dot(last - nav.GetPosition(), nav.GetLocalAxisX()) < 0.0f &&
          Vec3Dot(p - nav.GetPosition(), nav.GetLocalAxisX()) >= 0.0f && Vec3Distance(p, nav.GetPosition()) < 15.0f)
        ++passed;
      last = p;
    }
    return passed;
  }
  TVec3 Position() const { return racer->Craft().Node().GetPosition(); }
  TVec3 Forward() const { return racer->Craft().Node().GetLocalAxisX(); }

  TSineWater water;
  std::unique_ptr<TCourse> course;
  std::unique_ptr<TPlayer> racer;
};

}  // namespace

TEST_F(AIRacerTest, RacerPassesEveryNavPointInOrderWithinAMinute) {
  Loop(90.0f, 55.0f);
  // The sample boat and the game's own craft.
  for (const std::string& phys : {std::string(), std::string(TEST_DIST_DIR) + "/data/models/craft/craft.phys"}) {
    SCOPED_TRACE(phys);
    const TNavPoint& start = *course->GetPoint(0);
    const TVec3 along = start.GetLocalAxisX();
    AddRacer(start.GetPosition() - along * 5.0f, std::atan2(along.y, along.x), phys);
    EXPECT_EQ(static_cast<TAIRacer&>(*racer->Driver()).GetLane(), 1);
    EXPECT_EQ(PassNavPoints(0, 9, 60.0f), 9);  // all eight and the first again
  }
}

TEST_F(AIRacerTest, RacerPlacedAcrossOrAgainstTheCourseTurnsRound) {
  Loop(90.0f, 55.0f);
  // Degrees off the course's direction; 180 is straight against it on the lane, where the
  // target behind the craft has no sideways share at all.
  for (float degrees : {90.0f, 130.0f, -130.0f, 180.0f}) {
    SCOPED_TRACE(degrees);
    const TNavPoint& start = *course->GetPoint(2);
    const TVec3 along = start.GetLocalAxisX();
    AddRacer(start.GetPosition(), std::atan2(along.y, along.x) + degrees * kPi / 180.0f);
    EXPECT_EQ(PassNavPoints(3, 3, 60.0f), 3);
  }
}

// Knocked round at racing speed beside its lane (another racer's bump, a spin), the game's craft
// turns back onto its lane and races on: it aims along the lane from where it is, not along its
// own heading, so the target does not flip behind it halfway round and send it wandering.
TEST_F(AIRacerTest, RacerKnockedRoundAtSpeedRejoinsItsLaneQuickly) {
  Loop(160.0f, 110.0f);
  const std::string phys = std::string(TEST_DIST_DIR) + "/data/models/craft/craft.phys";
  for (float degrees : {100.0f, 150.0f, -100.0f, -150.0f}) {
    SCOPED_TRACE(degrees);
    const TNavPoint& start = *course->GetPoint(1);
    const TVec3 along = start.GetLocalAxisX();
    const float heading = std::atan2(along.y, along.x) + degrees * kPi / 180.0f;
    AddRacer(start.GetPosition() + along * 5.0f, heading, phys);
    racer->Craft().PowerBoat().SetVelocity(Vec3Make(std::cos(heading), std::sin(heading), 0.0f) * 22.0f);
    racer->Craft().PowerBoat().SetThrottle(1.0f);
    // The next two nav points, as a racer on its lane passes them in about 13 s.
    EXPECT_EQ(PassNavPoints(2, 2, 19.0f), 2);
  }
}

// The rudder follows the racer's aim at about a human's steering rate, slower with speed: at
// racing speed a target far to the side does not throw it to full lock at once.
TEST_F(AIRacerTest, RudderTurnsAtTheSteeringRate) {
  Loop(90.0f, 55.0f);
  const std::string phys = std::string(TEST_DIST_DIR) + "/data/models/craft/craft.phys";
  const TNavPoint& start = *course->GetPoint(0);
  const TVec3 along = start.GetLocalAxisX();
  const float heading = std::atan2(along.y, along.x) + 1.2f;  // far off the course's way
  for (float speed : {0.0f, 12.0f, 27.0f}) {
    SCOPED_TRACE(speed);
    AddRacer(start.GetPosition(), heading, phys);
    TPowerBoat& boat = racer->Craft().PowerBoat();
    boat.SetVelocity(Vec3Make(std::cos(heading), std::sin(heading), 0.0f) * speed);
    const float step = TAIRacer::kSteeringRateShare * TPWCDriving::SteeringRate(speed) * kStep;
    racer->PhysicsStep(kStep);
    EXPECT_NEAR(std::fabs(boat.GetRudderAngle()), step, 1e-4f);
    racer->PhysicsStep(kStep);
    EXPECT_NEAR(std::fabs(boat.GetRudderAngle()), 2.0f * step, 1e-4f);
  }
}
