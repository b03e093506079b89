#include "engine/render/Occlusion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The unit square scaled by 10 in the z = 0 plane, counter-clockwise seen from +z: its front
// faces +z, so the hidden region is the column below it.
std::unique_ptr<TOccluder> Square() {
  auto o = std::make_unique<TOccluder>();
  for (TVec3 v : {TVec3{0, 0, 0}, TVec3{10, 0, 0}, TVec3{10, 10, 0}, TVec3{0, 10, 0}}) o->AddVertex(v);
  o->BuildPlanes();
  return o;
}

TEST(Occluder, PlanesOfASquare) {
  auto o = Square();
  ASSERT_EQ(o->GetPlaneCount(), 5);
  EXPECT_EQ(o->GetFrontPlane().Normal(), Vec3Make(0, 0, 1));
  EXPECT_EQ(o->GetBackPlane().Normal(), Vec3Make(0, 0, -1));
  EXPECT_EQ(o->GetPlane(4), o->GetBackPlane());
}

TEST(Occluder, ContainsSphereTable) {
  auto o = Square();
  struct TCase {
    TVec3 centre;
    float radius;
    bool contained;
  };
  const TCase cases[] = {
      {{5, 5, -5}, 1, true},      // behind, inside the outline
      {{5, 5, -1000}, 1, true},   // the region has no far end
      {{5, 5, -5}, 5, true},      // touching the polygon's plane from behind
      {{5, 5, -5}, 5.5f, false},  // reaching through it
      {{5, 5, 5}, 1, false},      // in front
      {{0.5f, 5, -5}, 1, false},  // over an edge
      {{12, 5, -5}, 1, false},    // beside the outline
      {{5, 5, -5}, 0, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(o->ContainsSphere(c.centre, c.radius), c.contained)
        << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r" << c.radius;
}

TEST(Occluder, WithoutBuiltPlanesNothingIsContained) {
  TOccluder twoVertices;
  twoVertices.AddVertex({0, 0, 0});
  twoVertices.AddVertex({1, 0, 0});
  twoVertices.BuildPlanes();
  EXPECT_EQ(twoVertices.GetPlaneCount(), 0);
  EXPECT_FALSE(twoVertices.ContainsSphere({0, 0, 0}, 0));

  TOccluder neverBuilt;
  for (TVec3 v : {TVec3{0, 0, 0}, TVec3{10, 0, 0}, TVec3{10, 10, 0}}) neverBuilt.AddVertex(v);
  EXPECT_FALSE(neverBuilt.ContainsSphere({7, 3, -5}, 1));
  neverBuilt.BuildPlanes();
  EXPECT_TRUE(neverBuilt.ContainsSphere({7, 3, -5}, 1));
}

TEST(OcclusionSystem, AnyOccluderHides) {
  TOcclusionSystem system;
  EXPECT_FALSE(system.IsOccluded({5, 5, -5}, 1));
  system.AddOccluder(Square());
  auto far = std::make_unique<TOccluder>();
  for (TVec3 v : {TVec3{100, 0, 0}, TVec3{110, 0, 0}, TVec3{110, 10, 0}, TVec3{100, 10, 0}}) far->AddVertex(v);
  system.AddOccluder(std::move(far));
  EXPECT_FALSE(system.IsOccluded({105, 5, -5}, 1));  // its planes are not built yet
  system.UpdateOccluders();
  EXPECT_TRUE(system.IsOccluded({5, 5, -5}, 1));
  EXPECT_TRUE(system.IsOccluded({105, 5, -5}, 1));
  EXPECT_FALSE(system.IsOccluded({50, 5, -5}, 1));
  system.Clear();
  EXPECT_EQ(system.GetOccluderCount(), 0);
  EXPECT_FALSE(system.IsOccluded({5, 5, -5}, 1));
}

}  // namespace
