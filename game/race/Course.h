#pragma once
// The course of the computer racers: the closed polyline through the track's nav points in
// their Order (the last point connects back to the first), with three parallel lanes. Lane 1
// runs through the nav points, lanes 0 and 2 to either side (TNavPoint::LanePoint).
//
// The nav points are not owned: the course is built at the start of a race and freed with the
// race session, before the game scene's objects go. Main thread only.
#include <vector>

#include "engine/math/Vector.h"

class TGameScene;
class TNavPoint;

class TCourse {
public:
  // Every nav point of the game scene, in creation order, then sorted by Order (stable).
  explicit TCourse(const TGameScene& Scene);
  // The given nav points, sorted by Order.
  explicit TCourse(std::vector<TNavPoint*> Points);

  // Where lane Lane (0..2) of the course runs nearest to Point, on the ground plane (z 0), and
  // the unit direction there, pointing backwards along the course (from a segment's end to its
  // start). A segment counts when Point lies between its two nav points' cross planes; the
  // point projects onto it, never before its start; the nearest such projection wins (the
  // earlier segment on a tie). A point in no segment's slab (outside a sharp corner) takes the
  // nearest segment by plain distance instead. Without nav points: the origin and a null
  // direction; a course of one point gives that point and a null direction.
  void LanePointOnCourse(const TVec3& Point, int Lane, TVec3& LanePoint, TVec3& Direction) const;
  // The lane 0..2 whose course point lies nearest to Point (the first on a tie).
  int NearestLane(const TVec3& Point) const;
  // How far Point lies on the ground plane from the nearest lane's course point.
  float LaneDistance(const TVec3& Point) const;

  int Count() const { return int(points_.size()); }
  TNavPoint* GetPoint(int Index) const { return points_.at(size_t(Index)); }

private:
  std::vector<TNavPoint*> points_;
};
