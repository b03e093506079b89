/*
 * Exercises collision shapes built with the TCollisionWorld test helper. Shapes are loaded from
 * ".coll" data or assembled from spheres and boxes, and each joins a collision layer of the
 * solver, static or dynamic depending on whether it has a body. Detect runs detection passes, and
 * each pass places a limited number of dynamic shapes into clusters round-robin. Pair,
 * ground-hardpoint and placement tests then record contacts in the solver or only report them. The
 * file also covers bounding spheres, cluster geometry and cost, creation and removal of layers,
 * and a full solver step that must settle and stay deterministic.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "CollisionTestSupport.h"
#include "platform/Exception.h"

namespace {

// Valid only when primitive i is a box. The files used here place their box first.
TCollisionBox& BoxAt(TCollisionApprox& shape, int i) { return static_cast<TCollisionBox&>(shape.GetPrimitive(i)); }

// ---- Loading ".coll" files -------------------------------------------------------------------

TEST(CollisionLoad, ZeroAxisIsUnrotatedAndNegativeDimensionsAreAbsolute) {
  TCollisionWorld w;
  // A null body makes the shape static, and layer 0 puts it in that layer's static list.
  auto shape = LoadCollisionApprox(w.AddNode({}), 0, nullptr, CollisionData("box.coll"));
  ASSERT_EQ(shape->GetPrimitiveCount(), 1);
  TCollisionBox& box = BoxAt(*shape, 0);
  TMat4 expected = Mat4Identity;
  expected.SetTranslation({0, 0, -0.5f});
  // box.coll gives angle 45 about a zero axis. That must mean no rotation, leaving only the
  // translation.
  EXPECT_EQ(box.LocalMatrix, expected);  // angle 45 about (0, 0, 0): no turn
  // The file's negative dimensions come out as positive half extents.
  EXPECT_EQ(box.HalfExtents, (TVec3{5, 5, 0.5f}));
  EXPECT_FLOAT_EQ(shape->Restitution, 0.1f);
  EXPECT_FLOAT_EQ(shape->Friction, 0.5f);
  EXPECT_TRUE(shape->IsStatic());
  EXPECT_EQ(shape->GetLayerID(), 0);
  EXPECT_EQ(w.Layer0().StaticShapes.size(), 1u);
}

TEST(CollisionLoad, RotationIsDegreesAboutTheNormalisedAxis) {
  TCollisionWorld w;
  auto shape = LoadCollisionApprox(w.AddNode({}), 0, nullptr, CollisionData("rotated.coll"));
  ASSERT_EQ(shape->GetPrimitiveCount(), 2);
  // The expected turn is a quarter about Z, matching a rotation given in degrees about an axis
  // that is normalised on load.
  TMat4 expected = Mat4CreateRotation({0, 0, 1}, -std::numbers::pi_v<float> / 2);
  expected.SetTranslation({1, 2, 3});
  const TMat4& m = BoxAt(*shape, 0).LocalMatrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], expected[r][c], 1e-6f) << r << "," << c;
  EXPECT_EQ(shape->GetPrimitive(1).Kind, kSpherePrimitive);
  EXPECT_FLOAT_EQ(shape->Restitution, 0.3f);
  EXPECT_FLOAT_EQ(shape->Friction, 0.7f);
  // The bounding sphere holds every box corner and the sphere.
  EXPECT_GT(shape->BoundRadius, 0.0f);
  TCollisionBox& box = BoxAt(*shape, 0);
  // Bits 0, 1 and 2 of k choose the sign along rows 0, 1 and 2, scaled by 1, 2 and 3, which walks
  // all eight corners of the box.
  for (int k = 0; k < 8; ++k) {
    const TVec3 corner = box.LocalMatrix.Translation() + box.LocalMatrix.Row(0) * ((k & 1) ? 1.f : -1.f) +
                         box.LocalMatrix.Row(1) * ((k & 2) ? 2.f : -2.f) + box.LocalMatrix.Row(2) * ((k & 4) ? 3.f : -3.f);
    // The 1e-4 slack absorbs rounding in the corner sums.
    EXPECT_LE(Vec3Distance(corner, shape->BoundCentre), shape->BoundRadius + 1e-4f);
  }
}

TEST(CollisionLoad, HardpointsJoinTheGroundListOnlyWhenSwitchedOn) {
  struct Case {
    const char* file;
    bool ground;
  } cases[] = {{"craft.coll", true}, {"craft_noground.coll", false}, {"rotated.coll", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TCollisionWorld w;
    TFallingBody* body = w.AddBody({0, 0, 10});
    auto shape = LoadCollisionApprox(body->GetNode(), 0, body, CollisionData(c.file));
    // The ground flag is read from the file. Only a dynamic shape with the flag on enters the
    // layer's ground list.
    EXPECT_EQ(shape->GetGroundCollision(), c.ground);
    EXPECT_EQ(w.Layer0().GroundShapes.size(), c.ground ? 1u : 0u);
  }
  TCollisionWorld w;
  // This overload names no layer, so it uses layer 0. The null body makes the shape static, so its
  // ground flag never puts it in the ground list.
  auto shape = LoadCollisionApprox(w.AddNode({}), nullptr, CollisionData("craft.coll"));
  ASSERT_EQ(shape->GetHardpointCount(), 2);
  // The file's hardpoint normal has a length other than 1, and it is stored as the unit vector.
  EXPECT_EQ(shape->Hardpoints[0].Normal, (TVec3{0, 0, -1}));  // normalised on load
  EXPECT_TRUE(shape->GetGroundCollision());
  EXPECT_TRUE(w.Layer0().GroundShapes.empty());  // static shapes never test the ground
}

TEST(CollisionLoad, MissingRequiredValueLeavesNothingBehind) {
  for (const char* file : {"missing_friction.coll", "hardpoint_no_switch.coll", "no_such_file.coll"}) {
    SCOPED_TRACE(file);
    TCollisionWorld w;
    TFallingBody* body = w.AddBody({0, 0, 1});
    TSceneNode* node = body->GetNode();
    // A missing value, hardpoint data without the ground switch, or a missing file must each
    // throw.
    EXPECT_THROW(LoadCollisionApprox(node, 0, body, CollisionData(file)), Exception);
    // After the failure the node holds only the body, which the helper attached, so the partial
    // shape was detached again.
    EXPECT_EQ(node->GetObjectCount(), 1);  // the body alone
    TCollisionLayer* layer = w.Solver->GetCollisionLayer(0);
    ASSERT_NE(layer, nullptr);
    // The layer exists but holds no shapes.
    EXPECT_FALSE(layer->HasShapes());
  }
}

TEST(CollisionLoad, LayerSixteenIsRefusedAndNothingIsLeft) {
  TCollisionWorld w;
  TSceneNode* node = w.AddNode({});
  try {
    LoadCollisionApprox(node, 16, nullptr, CollisionData("box.coll"));
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    // The exact message is checked, so changing the text in the solver breaks this test.
    EXPECT_EQ(e.Message(), "TPhysicsSolver.AddToCollisionLayer: invalid LayerID");
  }
  // Refusing the layer must not leave the shape attached to the node or create extra layers.
  EXPECT_EQ(node->GetObjectCount(), 0);
  EXPECT_EQ(w.Solver->GetCollisionLayerCount(), 1);
  EXPECT_FALSE(w.Layer0().HasShapes());
  // The constructor enforces the same limit as the loader.
  EXPECT_THROW(TCollisionApprox(node, nullptr, 16), EEngineError);
  EXPECT_EQ(node->GetObjectCount(), 0);
}

// Only the load that names no layer uses layer 0; an explicit -1 (a prop-library template)
// keeps the shape out of every collision.
TEST(CollisionLoad, ALoadWithoutALayerUsesLayerZeroAndMinusOneNone) {
  TCollisionWorld w;
  auto a = LoadCollisionApprox(w.AddNode({}), nullptr, CollisionData("box.coll"));
  auto b = LoadCollisionApprox(w.AddNode({}), -1, nullptr, CollisionData("box.coll"));
  TFallingBody* body = w.AddBody({0, 0, 0.5f});
  auto c = LoadCollisionApprox(body->GetNode(), -1, body, CollisionData("box.coll"));
  EXPECT_EQ(a->GetLayerID(), 0);
  EXPECT_EQ(b->GetLayerID(), -1);
  EXPECT_EQ(c->GetLayerID(), -1);
  // Only a joins layer 0. b and c stay out, and no layer beyond 0 is created.
  EXPECT_EQ(w.Layer0().StaticShapes.size(), 1u);
  EXPECT_TRUE(w.Layer0().DynamicShapes.empty());
  EXPECT_EQ(w.Solver->GetCollisionLayerCount(), 1);
  // The templates overlap the static box at the origin and are found by nobody.
  w.Detect(3);
  TVec3 point, normal;
  float depth;
  // a overlaps both templates at the origin but finds nothing, because they are in no layer.
  EXPECT_FALSE(w.Layer0().TestShape(a.get(), point, normal, depth));
}

// ---- Bounding sphere -------------------------------------------------------------------------

TEST(CollisionShape, BoundingSphereTakesTheSmallerOfMeanAndBoxCentre) {
  struct Case {
    const char* name;
    std::vector<std::pair<TVec3, float>> spheres;
    TVec3 centre;
    float radius;
  } cases[] = {
      // The mean of a corner and its three neighbours beats the centre of their box.
      {"simplex", {{{0, 0, 0}, 0.1f}, {{1, 0, 0}, 0.1f}, {{0, 1, 0}, 0.1f}, {{0, 0, 1}, 0.1f}},
       {0.25f, 0.25f, 0.25f}, std::sqrt(0.6875f) + 0.1f},
      // Two spheres on one side pull the mean away; the box centre wins.
      {"lopsided", {{{0, 0, 0}, 1}, {{0, 0, 0}, 1}, {{10, 0, 0}, 1}}, {5, 0, 0}, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCollisionWorld w;
    TCollisionApprox* shape = w.AddSpheres(nullptr, c.spheres);
    EXPECT_NEAR(Vec3Distance(shape->BoundCentre, c.centre), 0.0f, 1e-5f);
    EXPECT_NEAR(shape->BoundRadius, c.radius, 1e-5f);
  }
  // One box: mean and box centre agree; the radius reaches the corners.
  TCollisionWorld w;
  // Layer -1 keeps this hand-built shape out of the solver. Its bounds are computed only when
  // ComputeBoundingSphere is called.
  TCollisionApprox shape(w.AddNode({}), nullptr, -1);
  TMat4 m = Mat4Identity;
  m.SetTranslation({1, 2, 3});
  // A box of size 2 per side has half extents 1, so its corners lie sqrt(3) from the centre.
  shape.AddBox(m, {2, 2, 2});
  // If counted, the hardpoint at x = 100 would stretch the radius to about 99.
  shape.AddHardpoint({100, 0, 0}, Vec3ZAxis);  // hardpoints do not count
  shape.ComputeBoundingSphere();
  EXPECT_EQ(shape.BoundCentre, (TVec3{1, 2, 3}));
  EXPECT_NEAR(shape.BoundRadius, std::sqrt(3.0f), 1e-5f);
}

// ---- Clusters --------------------------------------------------------------------------------

TEST(CollisionClusters, BoundsCostOverlapAndEmptyCentres) {
  TCollisionWorld w;
  TCollisionApprox* a = w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {0, 0, 0});
  TCollisionApprox* b = w.AddSpheres(nullptr, {{{0, 0, 0}, 2}}, {10, 4, 0});
  TCollisionApprox* c = w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {13, 0, 0});
  TCollisionApprox* d = w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {14.5f, 0, 0});
  // Cluster bounds read each shape's world bounds, so these must be brought up to date first.
  for (TCollisionApprox* s : {a, b, c, d}) s->UpdateWorldBounds();
  TCollisionCluster P, touching, apart, empty;
  P.AddMember(a);
  P.AddMember(b);
  P.UpdateBounds();
  // a spans -1..1 in x and y; b spans 8..12 in x and 2..6 in y. The cluster box is their union.
  EXPECT_EQ((std::array{P.MinX, P.MaxX, P.MinY, P.MaxY}), (std::array{-1.0f, 12.0f, -1.0f, 6.0f}));
  EXPECT_EQ((std::array{P.SizeX, P.SizeY, P.CentreX, P.CentreY}), (std::array{13.0f, 7.0f, 5.5f, 2.5f}));
  // (|x - cx| + |y - cy| - 2r) * (members / avg * 0.5 + 1)
  EXPECT_FLOAT_EQ(P.Cost(0, 0, 1, 1), 12.0f);
  // The same distance 6 with an average of 4 gives 6 * (0.5 * 0.5 + 1) = 7.5.
  EXPECT_FLOAT_EQ(P.Cost(0, 0, 1, 4), 7.5f);
  // Adding a member twice, or removing one the cluster does not hold, must assert.
  EXPECT_THROW(P.AddMember(a), EAssertionFailed);
  EXPECT_THROW(touching.RemoveMember(a), EAssertionFailed);

  touching.AddMember(c);  // spans 12..14: meets P's edge
  touching.UpdateBounds();
  apart.AddMember(d);  // spans 13.5..15.5
  apart.UpdateBounds();
  // Overlap includes shared edges, and it holds both ways.
  EXPECT_TRUE(P.Overlaps(touching));
  EXPECT_TRUE(touching.Overlaps(P));
  EXPECT_FALSE(P.Overlaps(apart));
  EXPECT_FALSE(empty.Overlaps(P));  // a cluster without members overlaps nothing
  // The circle's left edge lands exactly on MaxX 12 and counts. Shifted by 0.01, it misses.
  EXPECT_TRUE(P.HoldsCircle(13.0f, 0.0f, 1.0f));  // edges included
  EXPECT_FALSE(P.HoldsCircle(13.01f, 0.0f, 1.0f));

  // Emptied: a random whole-metre centre in the scene, min and max at 0, size kept.
  SetCollisionSceneExtent(100.0f, 50.0f);
  P.RemoveMember(a);
  P.RemoveMember(b);
  // Removal also clears the shape's back pointer to the cluster.
  EXPECT_EQ(a->Cluster, nullptr);
  // Twenty draws sample the random centre, each of which must be a whole number inside 0..100 by
  // 0..50.
  for (int i = 0; i < 20; ++i) {
    P.UpdateBounds();
    EXPECT_TRUE(P.CentreX >= 0 && P.CentreX < 100 && P.CentreX == std::trunc(P.CentreX)) << P.CentreX;
    EXPECT_TRUE(P.CentreY >= 0 && P.CentreY < 50 && P.CentreY == std::trunc(P.CentreY)) << P.CentreY;
  }
  EXPECT_EQ((std::array{P.MinX, P.MaxX, P.MinY, P.MaxY}), (std::array{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ((std::array{P.SizeX, P.SizeY}), (std::array{13.0f, 7.0f}));
  SetCollisionSceneExtent(0.0f, 0.0f);
  P.UpdateBounds();
  // With a zero extent the only possible centre is the origin.
  EXPECT_EQ((std::array{P.CentreX, P.CentreY}), (std::array{0.0f, 0.0f}));
}

TEST(CollisionClusters, RoundRobinPlacesNDiv80PlusOneShapesPerStep) {
  // With 2 shapes, 2 / 80 + 1 = 1 shape is placed per pass; with 81, it is 2.
  for (int n : {2, 81}) {
    SCOPED_TRACE(n);
    TCollisionWorld w;
    std::vector<TCollisionApprox*> shapes;
    for (int i = 0; i < n; ++i) {
      // The first two overlap; the rest lie far apart.
      const TVec3 at = i < 2 ? TVec3{0, 0, 1.5f * float(i)} : TVec3{float(10 * i), 0, 0};
      shapes.push_back(w.AddSpheres(w.AddBody(at), {{{0, 0, 0}, 1}}));
    }
    w.Detect();
    int placed = 0;
    for (TCollisionApprox* s : shapes) placed += s->Cluster != nullptr;
    EXPECT_EQ(placed, n / 80 + 1);
    EXPECT_EQ(w.Layer0().DynamicIndex, n / 80 + 1);
    EXPECT_EQ(shapes[0]->Cluster, nullptr);  // the round robin starts at the second shape
    // The overlapping pair is tested only once both are placed.
    EXPECT_EQ(w.Solver->GetContactCount(), 0);
    while (shapes[0]->Cluster == nullptr) w.Detect();
    EXPECT_EQ(w.Solver->GetContactCount(), 1);
  }
}

// ---- Layers ----------------------------------------------------------------------------------

TEST(CollisionLayers, EmptyTopLayersAreRemovedAndRecreated) {
  TCollisionWorld w;
  // Asking for layer 3 creates layers 0 to 3.
  TCollisionApprox* s3 = w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {}, 3);
  ASSERT_EQ(w.Solver->GetCollisionLayerCount(), 4);
  EXPECT_TRUE(w.Solver->GetCollisionLayer(0)->Simulated);
  EXPECT_FALSE(w.Solver->GetCollisionLayer(3)->Simulated);
  // A non-simulated layer keeps even static shapes in its dynamic list.
  EXPECT_EQ(w.Solver->GetCollisionLayer(3)->DynamicShapes.size(), 1u);

  // Removing the last shape drops every empty layer, layer 0 included.
  s3->SetLayerID(-1);  // every layer is now empty: all go, layer 0 included
  EXPECT_EQ(w.Solver->GetCollisionLayerCount(), 0);
  s3->SetLayerID(2);
  ASSERT_EQ(w.Solver->GetCollisionLayerCount(), 3);
  EXPECT_TRUE(w.Solver->GetCollisionLayer(0)->Simulated);
  EXPECT_FALSE(w.Solver->GetCollisionLayer(2)->Simulated);
  // Moving the shape down leaves layers 1 and 2 empty at the top, so they go.
  s3->SetLayerID(0);
  ASSERT_EQ(w.Solver->GetCollisionLayerCount(), 1);
  EXPECT_EQ(w.Layer0().StaticShapes.size(), 1u);

  // Destroying the shapes empties every layer, and the empty layers are dropped.
  w.Shapes.clear();
  EXPECT_EQ(w.Solver->GetCollisionLayerCount(), 0);
}

TEST(CollisionLayers, ClearingTheSolverUnlinksClusters) {
  TCollisionWorld w;
  TFallingBody* body = w.AddBody({0, 0, 5});
  TCollisionApprox* shape = w.AddSpheres(body, {{{0, 0, 0}, 1}});
  w.Detect();
  ASSERT_NE(shape->Cluster, nullptr);
  // Clearing the solver must clear the cluster back pointers; otherwise they would point into
  // freed clusters.
  w.Solver->Clear();
  EXPECT_EQ(shape->Cluster, nullptr);
  w.Shapes.clear();  // leaving a layer that no longer exists is harmless
}

TEST(CollisionLayers, FewStaticShapesRebuildEveryStepAndTwelveSpreadOnesDoNot) {
  for (int n : {5, 12}) {
    SCOPED_TRACE(n);
    TCollisionWorld w;
    // The spheres lie 50 apart in x and 30 in y, so no two overlap.
    for (int i = 0; i < n; ++i) w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {float(100 + 50 * i), float(30 * i), 0});
    EXPECT_TRUE(w.Layer0().StaticDirty);
    w.Detect();
    // Fewer than 12 static shapes keep the dirty flag set, so the static clusters are rebuilt
    // every pass. Twelve are built once and stay clean.
    EXPECT_EQ(w.Layer0().StaticDirty, n < 12);
    w.Detect();
    EXPECT_EQ(w.Layer0().StaticDirty, n < 12);
    int placed = 0;
    for (int c = 0; c < TCollisionLayer::kStaticClusters; ++c) placed += int(w.Layer0().GetStaticCluster(c).Members.size());
    // Whether rebuilt or not, every static shape sits in exactly one static cluster.
    EXPECT_EQ(placed, n);
  }
}

TEST(CollisionLayers, RemovingAStaticShapeFlagsARebuild) {
  TCollisionWorld w;
  for (int i = 0; i < 12; ++i) w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {float(100 + 50 * i), 0, 0});
  w.Detect();
  ASSERT_FALSE(w.Layer0().StaticDirty);
  // Erasing destroys the shape, which must flag the static clusters for rebuilding.
  w.Shapes.erase(w.Shapes.begin() + 3);
  EXPECT_TRUE(w.Layer0().StaticDirty);
}

// ---- Pair tests ------------------------------------------------------------------------------

TEST(CollisionPairs, TwoTouchingPrimitivePairsRecordTwoContactsAndOneEvent) {
  TCollisionWorld w;
  TFallingBody* a = w.AddBody({0, 0, 0});
  TFallingBody* b = w.AddBody({0, 0, 1.8f});
  // Left pair overlaps by 0.2, right pair by 0.5.
  TCollisionApprox* sa = w.AddSpheres(a, {{{-3, 0, 0}, 1}, {{3, 0, 0}, 1}});
  // The left pair is 1.8 apart and overlaps by 0.2. The right pair is 1.5 apart and overlaps by
  // 0.5.
  TCollisionApprox* sb = w.AddSpheres(b, {{{-3, 0, 0}, 1}, {{3, 0, -0.3f}, 1}});
  int eventsA = 0, eventsB = 0;
  float depthA = 0;
  TVec3 normalA, normalB;
  sa->OnContact = [&](TCollisionApprox* self, TCollisionApprox* other, const TVec3&, const TVec3& n, float d) {
    ++eventsA;
    depthA = d;
    normalA = n;
    EXPECT_EQ(self, sa);
    EXPECT_EQ(other, sb);
  };
  sb->OnContact = [&](TCollisionApprox*, TCollisionApprox*, const TVec3&, const TVec3& n, float) {
    ++eventsB;
    normalB = n;
  };
  // Two passes are needed because each places one of the two dynamic shapes.
  w.Detect(2);  // the round robin places one dynamic shape per pass
  EXPECT_EQ(w.Solver->GetContactCount(), 2);
  EXPECT_EQ(eventsA, 1);
  EXPECT_EQ(eventsB, 1);
  // Two contacts are recorded, but each shape gets one event, and this one reports the right
  // pair's 0.5.
  EXPECT_NEAR(depthA, 0.5f, 1e-5f);
  EXPECT_EQ(normalA, normalB);  // both events carry the same normal
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(w.Solver->GetContact(i).ShapeB != nullptr, true);
    EXPECT_GT(w.Solver->GetContact(i).Depth, 0.0f);
  }
}

TEST(CollisionPairs, ShapesOfOneBodyNeverCollide) {
  TCollisionWorld w;
  TFallingBody* a = w.AddBody({0, 0, 0});
  w.AddSpheres(a, {{{0, 0, 0}, 1}});
  w.AddSpheres(a, {{{0.5f, 0, 0}, 1}});
  // The two spheres overlap by 1.5, yet shapes of one body are never paired.
  w.Detect(3);
  EXPECT_EQ(w.Solver->GetContactCount(), 0);
}

TEST(CollisionPairs, SleepingBodiesAreSkipped) {
  struct Case {
    bool aAsleep, bAsleep, bStatic;
    int contacts;
  } cases[] = {
      {true, true, false, 0},   // two sleeping bodies
      {true, false, true, 0},   // a sleeping body against scenery
      {false, false, true, 1},  // an awake body against scenery
      {true, false, false, 1},  // one awake body wakes the other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aAsleep << c.bAsleep << c.bStatic);
    TCollisionWorld w;
    TFallingBody* a = w.AddBody({0, 0, 0});
    w.AddSpheres(a, {{{0, 0, 0}, 1}});
    TFallingBody* b = nullptr;
    if (c.bStatic) {
      w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {0, 0, 1.5f});
    } else {
      b = w.AddBody({0, 0, 1.5f});
      w.AddSpheres(b, {{{0, 0, 0}, 1}});
    }
    w.Detect(2);  // place both dynamic shapes
    // Contacts from the placement passes are dropped, so the count below reflects only the single
    // explicit detection with the chosen sleep states.
    w.Solver->RemoveContactsOf(w.Shapes[0].get());
    a->SetSleeping(c.aAsleep);
    if (b) b->SetSleeping(c.bAsleep);
    w.Layer0().DetectCollisions();
    EXPECT_EQ(w.Solver->GetContactCount(), c.contacts);
    if (c.contacts) {
      // A recorded contact wakes both bodies.
      EXPECT_FALSE(a->Asleep);
      if (b) {
        EXPECT_FALSE(b->Asleep);
      }
    }
  }
}

TEST(CollisionPairs, RemovingAShapeDropsItsContacts) {
  TCollisionWorld w;
  TFallingBody* a = w.AddBody({0, 0, 0});
  w.AddSpheres(a, {{{0, 0, 0}, 1}});
  w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {0, 0, 1.5f});
  w.Detect();
  ASSERT_EQ(w.Solver->GetContactCount(), 1);
  // Destroying the static shape must also remove its contact from the solver.
  w.Shapes.pop_back();
  EXPECT_EQ(w.Solver->GetContactCount(), 0);
}

TEST(CollisionPairs, LayerEventSeesEveryPairAndGroundContact) {
  TCollisionWorld w;
  TFlatGround ground(0.0f);
  // The hardpoints sit 0.5 below the body, at z = -0.2, which is 0.2 under the ground.
  TFallingBody* a = w.AddBody({0, 0, 0.3f});  // hardpoints at z = -0.2, under the ground
  auto craft = LoadCollisionApprox(a->GetNode(), 0, a, CollisionData("craft.coll"));
  w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {0, 0, 1.5f});
  int ground_events = 0, pair_events = 0;
  w.Layer0().OnContact = [&](TCollisionLayer*, TCollisionApprox*, TCollisionApprox* other, const TVec3&, const TVec3&,
                             float) { (other ? pair_events : ground_events)++; };
  w.Detect();
  EXPECT_EQ(ground_events, 1);  // once per shape, with its last touching hardpoint
  EXPECT_EQ(pair_events, 1);
  int groundContacts = 0;
  for (int i = 0; i < w.Solver->GetContactCount(); ++i) groundContacts += w.Solver->GetContact(i).ShapeB == nullptr;
  // Both hardpoints record ground contacts, even though the layer event for the ground fired only
  // once.
  EXPECT_EQ(groundContacts, 2);
}

// ---- Ground ----------------------------------------------------------------------------------

TEST(CollisionGround, HardpointsBelowTheGroundRecordContacts) {
  TCollisionWorld w;
  TFlatGround ground(1.0f);
  TFallingBody* a = w.AddBody({0, 0, 1.3f});
  auto craft = LoadCollisionApprox(a->GetNode(), 0, a, CollisionData("craft.coll"));
  // A sleeping body is tested on purpose: touching the ground must wake it.
  a->SetSleeping(true);
  TVec3 p, n;
  float d = 0;
  ASSERT_TRUE(craft->TestGroundContact(true, p, n, d));
  EXPECT_FALSE(a->Asleep);
  EXPECT_EQ(w.Solver->GetContactCount(), 2);
  // With the body at 1.3 the hardpoints sit at 0.8, so the depth against ground at 1 is 0.2 and
  // the contact point is on the ground.
  EXPECT_NEAR(d, 0.2f, 1e-5f);  // hardpoints at 0.8, ground at 1
  EXPECT_EQ(n, Vec3ZAxis);
  EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  // The body sits at x 0, so this hardpoint's world x of 1 comes from its own offset.
  EXPECT_NEAR(craft->HardpointWorld[0].x, 1.0f, 1e-6f);

  // A placement query stops at the first touch and records nothing.
  TVec3 q, m;
  float e = 0;
  EXPECT_TRUE(w.Layer0().TestShape(craft.get(), q, m, e));
  // The placement query finds the touch but leaves the two recorded contacts as they were.
  EXPECT_EQ(w.Solver->GetContactCount(), 2);

  ground.Level = -5.0f;
  // With the ground at -5 the hardpoints are above it, and no shapes are near, so nothing touches.
  EXPECT_FALSE(w.Layer0().TestShape(craft.get(), q, m, e));
}

TEST(CollisionGround, NoGroundMeansNoContact) {
  TCollisionWorld w;
  TFallingBody* a = w.AddBody({0, 0, -100});
  auto craft = LoadCollisionApprox(a->GetNode(), 0, a, CollisionData("craft.coll"));
  TVec3 p, n;
  float d = 0;
  // No TFlatGround exists, so even a body at z = -100 gets no ground contact.
  EXPECT_FALSE(craft->TestGroundContact(true, p, n, d));
  EXPECT_EQ(w.Solver->GetContactCount(), 0);
}

TEST(CollisionPlacement, TestShapeFindsOtherShapesWithoutRecording) {
  TCollisionWorld w;
  w.AddSpheres(nullptr, {{{0, 0, 0}, 1}}, {0, 0, 0});
  // The static sphere must be placed in a cluster before the probe can find it.
  w.Detect();
  TFallingBody* a = w.AddBody({1.5f, 0, 0});
  TCollisionApprox* probe = w.AddSpheres(a, {{{0, 0, 0}, 1}});
  int events = 0;
  probe->OnContact = [&](TCollisionApprox*, TCollisionApprox*, const TVec3&, const TVec3&, float) { ++events; };
  TVec3 p, n;
  float d = 0;
  EXPECT_TRUE(w.Layer0().TestShape(probe, p, n, d));
  // The query fires the probe's event but records no contact.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(w.Solver->GetContactCount(), 0);
  a->GetNode()->SetPosition({5, 0, 0});
  // The world matrix must be refreshed, since the query uses world positions.
  a->GetNode()->UpdateWorld(true);
  EXPECT_FALSE(w.Layer0().TestShape(probe, p, n, d));
}

TEST(CollisionShape, AssignAppendsCopies) {
  TCollisionWorld w;
  auto src = LoadCollisionApprox(w.AddNode({}), nullptr, CollisionData("rotated.coll"));
  TFallingBody* a = w.AddBody({0, 0, 0});
  TCollisionApprox* dst = w.AddSpheres(a, {{{0, 0, 0}, 0.1f}});
  dst->Assign(*src);
  // Assign appends: the existing sphere plus the two primitives of src makes 3, and the source box
  // lands at index 1.
  ASSERT_EQ(dst->GetPrimitiveCount(), 3);
  EXPECT_EQ(BoxAt(*dst, 1).HalfExtents, BoxAt(*src, 0).HalfExtents);
  EXPECT_EQ(BoxAt(*dst, 1).LocalMatrix, BoxAt(*src, 0).LocalMatrix);
  EXPECT_FLOAT_EQ(dst->Restitution, 0.3f);
  // The bounding sphere is recomputed over the combined primitives and comes out equal to the
  // source's.
  EXPECT_FLOAT_EQ(dst->BoundRadius, src->BoundRadius);
}

// ---- The whole step --------------------------------------------------------------------------

struct TDropResult {
  std::vector<float> Heights;
  TVec3 FinalVelocity;
};

TDropResult DropSphereOnBox(int steps) {
  TCollisionWorld w;
  // The node at z 5, together with the box's translation of -0.5 and half height 0.5, puts the top
  // face at z = 5.
  auto floor = LoadCollisionApprox(w.AddNode({0, 0, 5}), 0, nullptr, CollisionData("box.coll"));  // top at z = 5
  TFallingBody* ball = w.AddBody({0.3f, -0.2f, 7.0f}, 2.0f);
  w.AddSpheres(ball, {{{0, 0, 0}, 0.5f}});
  TDropResult r;
  for (int i = 0; i < steps; ++i) {
    // A step of 0.0125 s gives 80 steps per second.
    w.Solver->Step(0.0125);
    r.Heights.push_back(ball->GetNode()->GetPosition().z);
  }
  r.FinalVelocity = ball->Velocity;
  return r;
}

TEST(CollisionStep, ASphereDroppedOnAStaticBoxComesToRest) {
  // 1200 steps simulate 15 seconds.
  const TDropResult r = DropSphereOnBox(1200);
  const float last = r.Heights.back();
  // At rest, the centre sits one radius above the top face: 5 + 0.5.
  EXPECT_NEAR(last, 5.5f, 0.1f);
  float lo = last, hi = last;
  for (size_t i = r.Heights.size() - 200; i < r.Heights.size(); ++i) {
    lo = std::min(lo, r.Heights[i]);
    hi = std::max(hi, r.Heights[i]);
  }
  EXPECT_LT(hi - lo, 1e-3f);
  // A centre at or below 5 would mean the ball had sunk at least halfway through the box.
  for (float h : r.Heights) EXPECT_GT(h, 5.0f);  // never falls through
}

// A body taken out of the solver (a prop template, a removed gate) that overlaps scenery is
// neither pushed out step after step nor left with a stale world matrix.
TEST(CollisionStep, ABodyOutOfTheSolverOverlappingScenerySitsStill) {
  TCollisionWorld w;
  auto floor = LoadCollisionApprox(w.AddNode({0, 0, 5}), 0, nullptr, CollisionData("box.coll"));  // top at z = 5
  // The centre at 5.2 with radius 0.5 reaches down to 4.7, which is inside the box.
  TFallingBody* prop = w.AddBody({0.3f, -0.2f, 5.2f}, 2.0f);
  w.AddSpheres(prop, {{{0, 0, 0}, 0.5f}});
  prop->SetSimulated(false);
  for (int i = 0; i < 80; ++i) w.Solver->Step(0.0125);
  // After one simulated second, position, world position and velocity must all be exactly as set.
  EXPECT_EQ(prop->GetNode()->GetPosition(), (TVec3{0.3f, -0.2f, 5.2f}));
  EXPECT_EQ(prop->GetNode()->GetWorldPosition(), (TVec3{0.3f, -0.2f, 5.2f}));
  EXPECT_EQ(prop->Velocity, Vec3Zero);
}

TEST(CollisionStep, DropIsDeterministic) {
  const TDropResult a = DropSphereOnBox(300);
  const TDropResult b = DropSphereOnBox(300);
  ASSERT_EQ(a.Heights.size(), b.Heights.size());
  for (size_t i = 0; i < a.Heights.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(a.Heights[i]), std::bit_cast<uint32_t>(b.Heights[i])) << i;
  EXPECT_TRUE(Vec3Equal(a.FinalVelocity, b.FinalVelocity));
}

}  // namespace
