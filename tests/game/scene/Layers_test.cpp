// Layers, objects and the enabled state, and the class registry.
#include <gtest/gtest.h>

#include "engine/DevelAdditions.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/RigidBody.h"
#include "SceneTestSupport.h"

using LayersTest = GameWorld;

// GetLayer with false only looks up and never creates, so the unknown "Helpers" gives null;
// "Hidden" in the later tests is created by passing true.
TEST_F(LayersTest, LayerLookupIgnoresCaseButObjectLookupDoesNot) {
  auto* start = Make<TNavPoint>("Start", "Home");
  EXPECT_EQ(scene->GetLayer("DEFAULT", false), scene->Layers().GetLayer(0));
  TGameLayer* home = scene->GetLayer("home", false);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->FindObject("Start"), start);
  EXPECT_EQ(home->FindObject("start"), nullptr);
  EXPECT_EQ(scene->GetLayer("Helpers", false), nullptr);
}

// ClearObjects also frees the layers, the default one among them, and clears CurrentLayer and the
// nav and start point lists; a later object in "default" creates that layer again by name.
TEST_F(LayersTest, ClearObjectsFreesObjectsAndLayersAndDefaultComesBackByName) {
  Make<TNavPoint>("a", "Race");
  Make<TStartPoint>("b", "default");
  Make<TJump>("c", "Race", "ramp");
  scene->Layers().CurrentLayer = scene->GetLayer("Race", false);
  const int rootChildren = root.GetChildCount();
  EXPECT_EQ(rootChildren, 3);

  scene->ClearObjects();
  EXPECT_EQ(scene->ObjectCount(), 0);
  EXPECT_EQ(scene->Layers().Count(), 0);
  EXPECT_EQ(scene->Layers().CurrentLayer, nullptr);
  EXPECT_EQ(root.GetChildCount(), 0);
  EXPECT_TRUE(NavPoints().empty());
  EXPECT_TRUE(StartPoints().empty());

  auto* again = Make<TStartPoint>("d", "default");
  EXPECT_EQ(scene->Layers().Count(), 1);
  EXPECT_EQ(again->LayerName(), "default");
}

// Deleting "default" is ignored, the name match ignores case, deleting the current layer clears
// CurrentLayer, and an unknown name changes nothing.
TEST_F(LayersTest, DeleteLayerKeepsDefaultAndClearsTheCurrentLayer) {
  TGameLayerManager& layers = scene->Layers();
  layers.DeleteLayer("default");
  EXPECT_NE(layers.FindLayer("default"), nullptr);
  TGameLayer* extra = layers.AddLayer("Extra");
  layers.CurrentLayer = extra;
  layers.DeleteLayer("EXTRA");
  EXPECT_EQ(layers.FindLayer("Extra"), nullptr);
  EXPECT_EQ(layers.CurrentLayer, nullptr);
  layers.DeleteLayer("nothing");
  EXPECT_EQ(layers.Count(), 1);
}

// Freeing a node through its parent also takes it out of the scene's object list and its layer,
// and b moves up to index 0 in both.
TEST_F(LayersTest, FreeingAnObjectLeavesSceneListAndLayer) {
  auto* a = Make<TJump>("a", "L");
  auto* b = Make<TJump>("b", "L");
  root.FreeChild(a);
  EXPECT_EQ(scene->ObjectCount(), 1);
  EXPECT_EQ(scene->GetObject(0), b);
  EXPECT_EQ(scene->GetLayer("L", false)->Count(), 1);
  EXPECT_EQ(scene->GetLayer("L", false)->IndexOf(b), 0);
}

// An object with a model, a body and shapes, so every part of the enabled state shows.
class EnabledTest : public GameWorld {
protected:
  TCheckpoint* Gate(const std::string& layer) {
    auto* gate = Make<TLeftCheckpoint>("gate", layer);
    return gate;
  }
  // Simulated here means the body takes part in the solver; the shape's layer ID is -1 while the
  // object is disabled.
  static bool InSolver(const TGameObject* o) { return o->GetProp()->GetBody()->IsSimulated(); }
  static int ShapeLayer(const TGameObject* o) { return o->GetProp()->GetCollision()->GetLayerID(); }
};

// A hidden layer makes the object inactive without clearing its own enabled flag. Its shapes had
// no layer saved, so showing the layer puts them on layer 0.
TEST_F(EnabledTest, ObjectPlacedInAHiddenLayerIsDisabledAtOnce) {
  scene->GetLayer("Hidden", true)->SetVisible(false);
  auto* jump = Make<TObstacle>("barrel", "Hidden", "barrel");
  EXPECT_FALSE(jump->IsActive());
  EXPECT_TRUE(jump->GetEnabled());
  EXPECT_FALSE(InSolver(jump));
  EXPECT_EQ(ShapeLayer(jump), -1);

  auto* gate = Gate("Hidden");
  EXPECT_FALSE(ModelVisible(gate->GetProp()));
  scene->GetLayer("Hidden", false)->SetVisible(true);
  EXPECT_EQ(ShapeLayer(jump), 0);  // never enabled before: the shapes go to layer 0
  EXPECT_TRUE(ModelVisible(gate->GetProp()));
}

// Showing the layer again restores each object's own state: the one disabled by hand stays out of
// the solver.
TEST_F(EnabledTest, ShowingAHiddenLayerBringsItsObjectsBackAsTheyWere) {
  auto* on = Make<TObstacle>("on", "Race", "barrel");
  auto* off = Make<TObstacle>("off", "Race", "barrel");
  off->SetEnabled(false);
  TGameLayer* race = scene->GetLayer("Race", false);
  race->SetVisible(false);
  EXPECT_FALSE(on->IsActive());
  EXPECT_EQ(ShapeLayer(on), -1);
  race->SetVisible(true);
  EXPECT_TRUE(on->IsActive());
  EXPECT_TRUE(InSolver(on));
  EXPECT_EQ(ShapeLayer(on), 0);
  EXPECT_FALSE(off->IsActive());
  EXPECT_FALSE(InSolver(off));
}

// The second disable must not overwrite the saved layer 3 with the -1 set by the first, or
// enabling would leave the shapes on -1.
TEST_F(EnabledTest, DisablingTwiceAndEnablingOnceRestoresTheShapesLayer) {
  auto* obstacle = Make<TObstacle>("o", "default", "barrel");
  obstacle->GetProp()->GetCollision()->SetLayerID(3);
  obstacle->SetEnabled(false);
  obstacle->SetEnabled(false);
  EXPECT_EQ(ShapeLayer(obstacle), -1);
  EXPECT_EQ(obstacle->GetSavedLayerID(), 3);
  obstacle->SetEnabled(true);
  EXPECT_EQ(ShapeLayer(obstacle), 3);
}

// A gate created with an empty layer name starts out of the solver until it joins a visible layer.
// KeepGatesStill is static and outlives the test, so it is set back to false at the end.
TEST_F(EnabledTest, GatesStartOutOfTheSolverAndTheDevelBuildsKeepThemThere) {
  auto* gate = CreateGameObject<TLeftCheckpoint>(*scene, "", "gate");
  EXPECT_FALSE(InSolver(gate));
  gate->SetLayer("default");  // a visible layer puts the body back
  EXPECT_TRUE(InSolver(gate));
  TCheckpoint::KeepGatesStill = true;
  gate->SetEnabled(true);
  EXPECT_FALSE(InSolver(gate));
  EXPECT_TRUE(ModelVisible(gate->GetProp()));

  // Every way the tools switch a gate on leaves its body out: joining a visible layer, showing
  // its layer again, a gate read from a file.
  auto* joined = CreateGameObject<TRightCheckpoint>(*scene, "", "joined");
  joined->SetLayer("Gates");
  EXPECT_FALSE(InSolver(joined));
  TGameLayer* gates = scene->GetLayer("Gates", false);
  gates->SetVisible(false);
  gates->SetVisible(true);
  EXPECT_FALSE(InSolver(joined));
  EXPECT_TRUE(ModelVisible(joined->GetProp()));
  folder.Write("gate.xml", GameSceneText(GameObjectText("Loaded", "CheckpointLeft", "Gates", "", "",
                                                        "X=\"255\" Y=\"97\" Z=\"0\"")));
  scene->LoadGameScene("gate.xml");
  TGameObject* loaded = scene->GetObject(0);
  EXPECT_FALSE(InSolver(loaded));
  // Physics running in the editor does not move it.
  for (int step = 0; step < 40; ++step) solver.Step(0.0125);
  EXPECT_EQ(loaded->GetPosition(), Vec3Make(255, 97, 0));
  TCheckpoint::KeepGatesStill = false;
}

// Nav and start point markers are the editor's: the game never shows them, whatever their
// layer does; with ShowMarkers they follow the layer like any model.
TEST_F(EnabledTest, CourseMarkersShowOnlyInTheEditor) {
  // ShowMarkers is static; markers show only when it is true and their layer is visible, and it is
  // reset at the end of the test.
  for (const bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor" : "game");
    TCourseMarker::ShowMarkers = editor;
    auto* nav = Make<TNavPoint>(editor ? "navE" : "navG", "Course");
    auto* start = Make<TStartPoint>(editor ? "startE" : "startG", "Course");
    TGameLayer* course = scene->GetLayer("Course", false);
    for (const bool visible : {true, false, true}) {
      course->SetVisible(visible);
      EXPECT_EQ(ModelVisible(nav->GetProp()), editor && visible);
      EXPECT_EQ(ModelVisible(start->GetProp()), editor && visible);
    }
  }
  TCourseMarker::ShowMarkers = false;
}

// The registry holds eight classes sorted without regard to case, and lookup ignores case too.
// Registering "NAVPOINT" clashes with NavPoint and throws, leaving the count at eight.
TEST(GameObjectRegistry, SortedWithoutCaseAndRefusesDuplicates) {
  const std::vector<std::string> expected = {"Boat",     "CheckpointLeft", "CheckpointRight", "FloatingObject",
                                             "Jump",     "NavPoint",       "Obstacle",        "StartPoint"};
  ASSERT_EQ(GameObjectClassCount(), int(expected.size()));
  for (int i = 0; i < GameObjectClassCount(); ++i) EXPECT_EQ(GameObjectClassNameAt(i), expected[size_t(i)]);
  EXPECT_EQ(FindGameObjectClass("navpoint"), &TNavPoint::Class());
  EXPECT_EQ(FindGameObjectClass("Gate"), nullptr);
  EXPECT_EQ(GameObjectClassName(TRightCheckpoint::Class()), "CheckpointRight");
  EXPECT_EQ(FindGameObjectClass("jump")->PropGroup(), "jumps");
  EXPECT_EQ(FindGameObjectClass("Boat")->PropGroup(), "");
  try {
    RegisterGameObjectClass("NAVPOINT", TJump::Class());
    FAIL() << "duplicate accepted";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  EXPECT_EQ(GameObjectClassCount(), int(expected.size()));
}

// RegisterDebugDrawing appends one slot after the one already there; destroying the scene empties
// only its own slot and leaves the vector's size and the other slot as they were.
TEST_F(LayersTest, DebugDrawingSlotEmptiesWhenTheSceneGoes) {
  TDevelState devel;
  devel.extraDrawing.push_back([] {});
  scene->RegisterDebugDrawing(devel);
  ASSERT_EQ(devel.extraDrawing.size(), 2u);
  EXPECT_TRUE(static_cast<bool>(devel.extraDrawing[1]));
  scene.reset();
  EXPECT_FALSE(static_cast<bool>(devel.extraDrawing[1]));
  EXPECT_TRUE(static_cast<bool>(devel.extraDrawing[0]));
}
