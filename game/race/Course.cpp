/*
 * Builds the computer racers' course from nav points sorted by Order and answers where one of its
 * three lanes runs nearest to a point. LanePointOnCourse tries, for each segment of the closed
 * loop, a point lying between the segment's two cross planes and keeps the nearest projection. If
 * no segment holds the point, it falls back to the nearest segment by plain distance. NearestLane
 * calls it once per lane, and LaneDistance calls NearestLane and then it once more for the winning
 * lane.
 */
#include "game/race/Course.h"

#include <algorithm>
#include <cmath>

#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"

namespace {

TVec3 Flat(TVec3 v) {
  v.z = 0.0f;
  return v;
}

// Unit vector, or null for a null vector.
TVec3 SafeNormalized(const TVec3& v) {
  const float length = Vec3Length(v);
  return length > 0.0f ? v * (1.0f / length) : TVec3{};
}


std::vector<TNavPoint*> SceneNavPoints(const TGameScene& Scene) {
  std::vector<TNavPoint*> points;
  for (int i = 0; i < Scene.ObjectCount(); ++i)
    if (auto* point = dynamic_cast<TNavPoint*>(Scene.GetObject(i))) points.push_back(point);
  return points;
}

}  // namespace

TCourse::TCourse(const TGameScene& Scene) : TCourse(SceneNavPoints(Scene)) {}

TCourse::TCourse(std::vector<TNavPoint*> Points) : points_(std::move(Points)) {
  // Stable, so nav points sharing an Order keep their incoming order on the course.
  std::stable_sort(points_.begin(), points_.end(),
                   [](const TNavPoint* a, const TNavPoint* b) { return a->Order < b->Order; });
}

void TCourse::LanePointOnCourse(const TVec3& Point, int Lane, TVec3& LanePoint, TVec3& Direction) const {
  LanePoint = TVec3{};
  Direction = TVec3{};
  const size_t n = points_.size();
  bool found = false;
  float best = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const TNavPoint& a = *points_[i];
    // The modulo wraps the last point to the first, closing the loop; with a single point a and b
    // are the same point.
    const TNavPoint& b = *points_[(i + 1) % n];
    const TVec3 la = Flat(a.LanePoint(Lane));
    const TVec3 lb = Flat(b.LanePoint(Lane));
    // The segment counts only when Point lies on or past a's cross plane along a's X axis and not
    // past b's cross plane along b's X axis.
    if (Vec3Dot(Point - la, a.GetLocalAxisX()) < 0.0f || Vec3Dot(Point - lb, b.GetLocalAxisX()) > 0.0f) continue;
    // s points from lb back to la, against the course, which is the direction callers receive.
    const TVec3 s = SafeNormalized(la - lb);
    TVec3 v = Point - la;
    const float dist = Vec3Length(v);
    if (dist != 0.0f) v = v * (1.0f / dist);
    // t is the projection of Point - la on s, capped at 0 so the foot never lies before la; e.g.
    // la (0,0), lb (10,0), Point (4,3): s (-1,0), dist 5, dot -0.8, t -4, candidate (4,0).
    const float t = std::clamp(Vec3Dot(v, s), -1.0f, 0.0f) * dist;
    const TVec3 candidate = la + s * t;
    const float d = Vec3DistanceSq(candidate, Point);
    // Strict less-than keeps the earlier segment when two are equally near.
    if (!found || d < best) {
      found = true;
      best = d;
      LanePoint = candidate;
      Direction = s;
    }
  }
  if (found) return;
  // Outside every slab (the wedge outside a sharp corner): the nearest segment by plain
  // distance, so a racer always has somewhere to steer and a rescue a direction.
  for (size_t i = 0; i < n; ++i) {
    const TVec3 la = Flat(points_[i]->LanePoint(Lane));
    const TVec3 lb = Flat(points_[(i + 1) % n]->LanePoint(Lane));
    const TVec3 ab = lb - la;
    const float lengthSq = Vec3LengthSq(ab);
    // u is the fraction along la..lb, clamped to the segment; a zero-length segment uses la.
    const float u = lengthSq > 0.0f ? std::clamp(Vec3Dot(Point - la, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    const TVec3 candidate = la + ab * u;
    const float d = Vec3DistanceSq(candidate, Point);
    // found is still false here, so i == 0 seeds best; with no points both loops skip and the
    // zeroed outputs stand.
    if (i == 0 || d < best) {
      best = d;
      LanePoint = candidate;
      Direction = SafeNormalized(la - lb);
    }
  }
}

float TCourse::LaneDistance(const TVec3& Point) const {
  TVec3 point, direction;
  LanePointOnCourse(Point, NearestLane(Point), point, direction);
  // Only x and y count, so a Point above or below the ground plane measures the same.
  return std::hypot(point.x - Point.x, point.y - Point.y);
}

int TCourse::NearestLane(const TVec3& Point) const {
  int nearest = 0;
  float best = 0.0f;
  for (int lane = 0; lane < 3; ++lane) {
    TVec3 point, direction;
    LanePointOnCourse(Point, lane, point, direction);
    const float d = Vec3DistanceSq(point, Point);
    // Lane 0 seeds best; strict less-than keeps the lower lane on a tie.
    if (lane == 0 || d < best) {
      best = d;
      nearest = lane;
    }
  }
  return nearest;
}
