// The course through the nav points: projection onto the segments, lanes, the corner wedge,
// the order of the points.
#include <cmath>

#include "../scene/SceneTestSupport.h"
#include "PlayersTestSupport.h"
#include "game/race/Course.h"

namespace {

class CourseTest : public GameWorld {
protected:
  // A nav point at (x, y) whose course runs along heading (radians about Z).
  TNavPoint* Nav(float x, float y, float heading) {
    auto* nav = Make<TNavPoint>("nav" + std::to_string(ObjectCountOf()));
    nav->SetOrientation(Vec3Make(-std::sin(heading), std::cos(heading), 0.0f), Vec3Make(0, 0, 1));
    nav->SetPosition(Vec3Make(x, y, 0.0f));
    nav->UpdateWorld(true);
    return nav;
  }
  int ObjectCountOf() const { return scene->ObjectCount(); }
  // n points on a circle of radius r about the origin, run counter-clockwise.
  void Circle(int n, float r) {
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * float(i) / float(n);
      Nav(r * std::cos(a), r * std::sin(a), a + kPi / 2);
    }
  }
};

void ExpectNear(const TVec3& a, const TVec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TVec3 Unit(const TVec3& v) { return v * (1.0f / Vec3Length(v)); }

}  // namespace

TEST_F(CourseTest, PointsBesideEachSegmentProjectOntoIt) {
  Circle(8, 80.0f);
  const TCourse course(*scene);
  ASSERT_EQ(course.Count(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const TVec3 a = course.GetPoint(i)->LanePoint(1);
    const TVec3 b = course.GetPoint((i + 1) % 8)->LanePoint(1);
    const TVec3 along = Unit(b - a);
    const TVec3 outward = Vec3Make(along.y, -along.x, 0.0f);
    for (float share : {0.25f, 0.5f, 0.75f}) {
      const TVec3 onSegment = a + (b - a) * share;
      TVec3 point, direction;
      course.LanePointOnCourse(onSegment + outward * 4.0f + Vec3Make(0, 0, 0.7f), 1, point, direction);
      ExpectNear(point, onSegment);
      ExpectNear(direction, along * -1.0f);
    }
  }
}

TEST_F(CourseTest, PointBehindASegmentStartClampsToTheStart) {
  Circle(8, 80.0f);
  const TCourse course(*scene);
  const TNavPoint& a = *course.GetPoint(2);
  // Just past the nav point's cross plane, but outside the chord, so behind its start.
  const TVec3 radial = Unit(a.GetPosition());
  TVec3 point, direction;
  course.LanePointOnCourse(a.GetPosition() + a.GetLocalAxisX() * 0.5f + radial * 5.0f, 1, point, direction);
  ExpectNear(point, a.GetPosition());
  ExpectNear(direction, Unit(a.GetPosition() - course.GetPoint(3)->GetPosition()));
}

TEST_F(CourseTest, OuterLanesRunTenUnitsBesideTheMiddleOne) {
  Circle(8, 80.0f);
  const TCourse course(*scene);
  const TNavPoint& a = *course.GetPoint(1);
  const TVec3 inward = a.GetLocalAxisY();  // left of a counter-clockwise course
  struct TCase {
    float Offset;  // toward the inside
    int Lane;
  };
  for (const TCase c : {TCase{12.0f, 0}, TCase{10.0f, 0}, TCase{1.0f, 1}, TCase{-9.0f, 2}, TCase{-25.0f, 2}}) {
    SCOPED_TRACE(c.Offset);
    const TVec3 probe = a.GetPosition() + a.GetLocalAxisX() * 0.1f + inward * c.Offset;
    EXPECT_EQ(course.NearestLane(probe), c.Lane);
  }
  for (int lane = 0; lane < 3; ++lane) {
    TVec3 point, direction;
    const TVec3 lanePoint = a.GetPosition() + inward * (10.0f * float(1 - lane));
    course.LanePointOnCourse(lanePoint + a.GetLocalAxisX() * 0.01f, lane, point, direction);
    ExpectNear(point, lanePoint, 0.05f);
  }
}

TEST_F(CourseTest, PointOutsideASharpCornerTakesTheNearestSegment) {
  // A triangle whose nav points look along their outgoing legs: outside corner B lies a
  // wedge that no segment's slab covers.
  const TVec3 a{0, 0, 0}, b{100, 0, 0}, c{50, 80, 0};
  Nav(a.x, a.y, 0.0f);
  Nav(b.x, b.y, std::atan2(c.y - b.y, c.x - b.x));
  Nav(c.x, c.y, std::atan2(a.y - c.y, a.x - c.x));
  const TCourse course(*scene);
  const TVec3 probe{120, 20, 0};
  TVec3 point, direction;
  course.LanePointOnCourse(probe, 1, point, direction);
  // On leg B-C (the nearest), not at the origin, with that leg's backward direction.
  ExpectNear(direction, Unit(b - c));
  const TVec3 fromB = point - b;
  EXPECT_NEAR(fromB.x * (c - b).y - fromB.y * (c - b).x, 0.0f, 1e-2f);
  EXPECT_GT(Vec3Length(fromB), 1.0f);
  EXPECT_LT(Vec3Distance(point, probe), Vec3Distance(b, probe));
  EXPECT_EQ(course.NearestLane(probe), 2);  // the outer lane is nearest out there
}

TEST_F(CourseTest, PointsFollowTheirOrderAndAnEmptyCourseAnswersTheOrigin) {
  {
    const TCourse empty(*scene);
    TVec3 point{1, 2, 3}, direction{1, 0, 0};
    empty.LanePointOnCourse(Vec3Make(5, 5, 0), 1, point, direction);
    ExpectNear(point, {});
    ExpectNear(direction, {});
  }
  TNavPoint* first = Nav(0, 0, 0);
  {
    const TCourse single(*scene);
    TVec3 point, direction;
    single.LanePointOnCourse(Vec3Make(5, 5, 0), 0, point, direction);
    ExpectNear(point, first->LanePoint(0));
    ExpectNear(direction, {});
  }
  TNavPoint* second = Nav(50, 0, 0);
  TNavPoint* third = Nav(100, 0, 0);
  third->SetOrder(0);  // swaps with the first
  const TCourse course(*scene);
  EXPECT_EQ(course.GetPoint(0), third);
  EXPECT_EQ(course.GetPoint(1), second);
  EXPECT_EQ(course.GetPoint(2), first);
}
