#pragma once
// Putting a craft back on the water where it can go on: the free-spot search shared by the
// ride's and the race's rescue, and the race's rescue onto the nearest lane of the course.
//
// The free-spot search starts at the craft's current position S and heading. In 17 directions
// (the craft's heading, then every 22.5 degrees from east) it walks out in steps of the craft's
// width, from minDistance on, standing the craft on the water at each step, until the craft is
// in free water: it touches neither the ground nor another shape of collision layer 0, and the
// ground lies at least RescueDepthMargin below each of its hardpoints (shallow water would
// ground it in the next trough and hold it there afloat). Such a spot counts when the craft
// then has 7 units clear straight ahead (tested in steps of its length) on its own heading, or
// else facing on along the way it walked out. The accepted spot nearest to S (within 100
// units) wins, with its heading. Steps are at least 0.1 units, so the walk always ends; when no
// spot is accepted the craft goes back to S, on its heading, standing on the water.
//
// The tests fire the shapes' contact events like any contact test. Main thread only.
class IPlayerCraft;
class TBuoyObject;
class TCollisionApprox;
class TCollisionLayer;
class TCourse;
class TSceneNode;

namespace RaceRescue {

// How far the walk and the clearance reach.
constexpr float kSearchRadius = 100.0f;
constexpr float kClearance = 7.0f;
constexpr float kMinStep = 0.1f;
constexpr int kDirections = 17;
// Depth of water a rescued craft needs under its hardpoints besides two wave ranges.
constexpr float kDepthClearance = 0.25f;

// kDepthClearance plus twice the current water's wave range.
float RescueDepthMargin();

// The hull's extent along the craft's axes, and where its front and rear end along X.
struct TFootprint {
  float width = 1.0f;   // along local Y
  float length = 1.0f;  // along local X
  float front = 0.0f;   // local X of the front end
  float rear = 0.0f;    // local X of the rear end
};
// From the jet ski's model bounds; a craft without model gets a footprint from its collision
// shape's bounding sphere, or a 1-unit one.
TFootprint CraftFootprint(IPlayerCraft& craft);
// The craft's collision shape, or null.
TCollisionApprox* CraftShape(IPlayerCraft& craft);

// The search on explicit parts; layer may be null (then only the ground counts). True when a
// spot was accepted (the craft stands there); false puts the craft back at its start.
// minDistance: spots nearer to S than that are not looked at (a craft stuck at S, whatever
// held it there, is never put back in the same place).
bool FindFreeSpot(TSceneNode& node, TBuoyObject& body, TCollisionApprox& shape, TCollisionLayer* layer,
                  float width, float length, float minDistance = 0.0f);
// The search for a player's craft on the engine solver's layer 0. A craft without collision
// shape stays where it is (false).
bool FindFreeSpot(IPlayerCraft& craft, float minDistance = 0.0f);

// The race's rescue: the craft stopped (throttle, engines), placed on the nearest of the three
// lanes facing along the course, the free-spot search from there, and sent off at 16 units per
// second along the course. A course that gives no direction (fewer than two distinct points)
// leaves the craft where it is, only stopped and stood on the water. True when the craft was
// put on a lane.
bool RescueOntoCourse(IPlayerCraft& craft, const TCourse& course);

}  // namespace RaceRescue
