// The game-object classes: orders, gate geometry, nav-point lanes, custom attributes, gates
// prepared for a race, boats with craft.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/physics/BuoyObject.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/water/WaterBase.h"
#include "platform/Xml.h"
#include "SceneTestSupport.h"

using GameObjectsTest = GameWorld;

namespace {

std::vector<int> Orders() {
  std::vector<int> orders;
  for (const TCheckpoint* c : Checkpoints()) orders.push_back(c->Order);
  return orders;
}

// A node turned by angle about Z, at position.
void Place(TGameObject* object, const TVec3& position, float angle) {
  object->SetOrientation(Vec3Make(-std::sin(angle), std::cos(angle), 0.0f), Vec3Make(0, 0, 1));
  object->SetPosition(position);
  object->UpdateWorld(true);
}

}  // namespace

TEST_F(GameObjectsTest, OrdersFollowCreationAndCloseGaps) {
  auto* a = Make<TLeftCheckpoint>("a");
  auto* b = Make<TRightCheckpoint>("b");
  Make<TLeftCheckpoint>("c");
  EXPECT_EQ(Orders(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(b->Side, 1);
  root.FreeChild(b);
  EXPECT_EQ(Orders(), (std::vector<int>{0, 1}));
  EXPECT_EQ(a->Order, 0);
}

TEST_F(GameObjectsTest, SetOrderSwapsAndInsertAtOrderShifts) {
  struct Case {
    bool insert;
    int value;
    std::vector<int> expected;  // orders of the four gates afterwards; gate 1 is the one moved
  };
  const Case cases[] = {
      {false, 9, {0, 3, 2, 1}},    // clamped to 3: the former holder of 3 takes 1
      {false, -4, {1, 0, 2, 3}},   // clamped to 0
      {true, 2, {0, 2, 3, 4}},     // every order >= 2 moves up, gate 1 takes 2
      {true, 0, {1, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    scene->ClearObjects();
    std::vector<TCheckpoint*> gates;
    for (int i = 0; i < 4; ++i) gates.push_back(Make<TLeftCheckpoint>("g" + std::to_string(i)));
    if (c.insert)
      gates[1]->InsertAtOrder(c.value);
    else
      gates[1]->SetOrder(c.value);
    EXPECT_EQ(Orders(), c.expected) << (c.insert ? "insert " : "set ") << c.value;
  }
}

TEST_F(GameObjectsTest, CrossedCountsLineEndsAndMissedSide) {
  auto* gate = Make<TLeftCheckpoint>("gate");
  gate->SetPosition(Vec3Make(10, 0, 0));
  gate->GateDirection = Vec3Make(1, 0, 0);  // the lane lies towards +X of the buoy
  gate->GateNormal = Vec3Make(0, 1, 0);
  struct Case {
    TVec3 p, q;
    bool crossed, missed;
  };
  const Case cases[] = {
      {{15, -1, 0}, {15, 1, 5}, true, false},   // in front of the buoy, z ignored
      {{5, -1, 0}, {5, 1, 0}, true, true},      // behind it: round the wrong side
      {{5, -1, 0}, {15, 1, 0}, true, false},    // one end in front
      {{15, -1, 0}, {15, 0, 0}, true, false},   // ends on the line
      {{15, 1, 0}, {15, 3, 0}, false, false},   // stays on one side
      {{15, 0, 0}, {5, 0, 0}, false, false},    // along the line
  };
  for (const Case& c : cases) {
    bool missed = false;
    EXPECT_EQ(gate->Crossed(c.p, c.q, missed), c.crossed) << c.p.x << "," << c.p.y;
    EXPECT_EQ(missed, c.missed) << c.p.x << "," << c.p.y;
  }
  bool untouched = true;
  EXPECT_FALSE(gate->Crossed({15, 1, 0}, {15, 2, 0}, untouched));
  EXPECT_TRUE(untouched);

  EXPECT_FLOAT_EQ(gate->DistanceToLine({3, 4}), 4.0f);
  gate->GateDirection = Vec3Make(0, 0, 0);
  EXPECT_FLOAT_EQ(gate->DistanceToLine({13, 4}), 5.0f);
}

TEST_F(GameObjectsTest, NextNavPointWrapsAndLanePointsFollowTheTurnedNode) {
  auto* only = Make<TNavPoint>("n0");
  EXPECT_EQ(only->NextNavPoint(), only);
  auto* n1 = Make<TNavPoint>("n1");
  auto* n2 = Make<TNavPoint>("n2");
  EXPECT_EQ(only->NextNavPoint(), n1);
  EXPECT_EQ(n2->NextNavPoint(), only);
  root.FreeChild(n1);
  EXPECT_EQ(only->NextNavPoint(), n2);

  Place(n2, Vec3Make(100, 50, 0), std::numbers::pi_v<float> / 2);  // Y axis now (-1, 0, 0)
  n2->Dist = 4;
  n2->Track3 = -0.5f;
  const TVec3 expected[] = {{96, 50, 0}, {100, 50, 0}, {102, 50, 0}};
  for (int lane = 0; lane < 3; ++lane) {
    const TVec3 p = n2->LanePoint(lane);
    EXPECT_NEAR(p.x, expected[lane].x, 1e-4) << lane;
    EXPECT_NEAR(p.y, expected[lane].y, 1e-4) << lane;
  }
}

TEST_F(GameObjectsTest, CustomAttributesReadAsPresentAndWriteTheirText) {
  TXmlDocument doc;
  doc.LoadFromString("<A><CustomAttributes><Turbo>-1</Turbo></CustomAttributes>"
                     "<CustomAttributes><Order>7</Order></CustomAttributes>"
                     "<CustomAttributes><Order>1</Order><Dist>5</Dist><Track1>1</Track1><Track2>0</Track2></CustomAttributes>"
                     "<CustomAttributes/></A>",
                     "attrs.xml");
  const auto sets = doc.DocumentElement().Children("CustomAttributes");
  auto* gate = Make<TLeftCheckpoint>("g0");
  Make<TLeftCheckpoint>("g1");
  gate->LoadAttributes(sets[0]);
  EXPECT_TRUE(gate->AddsTurbo);
  EXPECT_EQ(gate->Order, 0);
  gate->LoadAttributes(sets[1]);  // Order unchecked and unclamped; Turbo absent means false
  EXPECT_EQ(gate->Order, 7);
  EXPECT_FALSE(gate->AddsTurbo);

  auto* nav = Make<TNavPoint>("n");
  try {
    nav->LoadAttributes(sets[2]);
    FAIL() << "a nav point without Track3 was read";
  } catch (const EEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("Track3"), std::string::npos) << e.what();
  }

  auto* floating = Make<TFloatingObject>("f", "default", "barrel");
  TRigidBody* body = floating->GetProp()->GetBody();
  body->SetSleeping(true);
  floating->LoadAttributes(sets[3]);
  EXPECT_TRUE(body->Asleep);
  floating->SetSleep(true);
  EXPECT_FALSE(body->WakeByFocus);
  auto* bare = Make<TFloatingObject>("bare");
  bare->SetSleep(true);  // no prop: nothing to put to sleep
  EXPECT_TRUE(bare->Sleep);

  TXmlDocument out;
  TXmlNode root = out.Create("CustomAttributes");
  nav->Order = 2;
  nav->Dist = 10.0f;
  nav->Track1 = 0.1f;
  nav->SaveAttributes(root);
  EXPECT_EQ(root.ChildString("Order"), "2");
  EXPECT_EQ(root.ChildString("Dist"), "10");
  EXPECT_EQ(root.ChildString("Track1"), "0.1");
  EXPECT_EQ(root.ChildString("Track3"), "-1");
  TXmlNode gateAttributes = out.DocumentElement().AddChild("Gate");
  gate->SaveAttributes(gateAttributes);
  EXPECT_EQ(gateAttributes.ChildString("Turbo"), "false");
}

TEST_F(GameObjectsTest, PublishedPropertiesReadAndWriteText) {
  auto* nav = Make<TNavPoint>("n");
  Make<TNavPoint>("m");
  auto props = nav->PublishedProperties();
  ASSERT_EQ(props.size(), 5u);
  EXPECT_STREQ(props[1].Name, "Dist");
  props[1].Set(*nav, "2.5");
  EXPECT_EQ(nav->Dist, 2.5f);
  EXPECT_EQ(props[1].Get(*nav), "2.5");
  props[0].Set(*nav, "1");
  EXPECT_EQ(nav->Order, 1);
  EXPECT_THROW(props[1].Set(*nav, "2,5"), EConvertError);
  EXPECT_TRUE(Make<TJump>("j")->PublishedProperties().empty());
}

TEST_F(GameObjectsTest, PrepareGateAnchorsTheGateAtTheWaterLevel) {
  TStillWater water;
  water.Initialize(1.5f, 0.25f);
  SetCurrentWater(&water);
  auto* gate = Make<TLeftCheckpoint>("gate");
  Place(gate, Vec3Make(20, 30, -4), 0.0f);
  gate->GetLocalMatrixRef().m[1][2] = 0.5f;  // a tilted Y axis still gives a horizontal direction
  gate->UpdateWorld(true);
  gate->PrepareGate();
  SetCurrentWater(nullptr);

  EXPECT_FLOAT_EQ(gate->GetPosition().z, 1.5f);
  EXPECT_FLOAT_EQ(gate->GetWorldPosition().z, 1.5f);
  EXPECT_NEAR(gate->GateDirection.y, 1.0f, 1e-6);
  EXPECT_NEAR(gate->GateNormal.x, -1.0f, 1e-6);
  auto* body = static_cast<TBuoyObject*>(gate->GetProp()->GetBody());
  EXPECT_TRUE(body->IsSimulated());
  EXPECT_TRUE(body->Asleep);
  EXPECT_EQ(body->SleepMode, 2);
  EXPECT_EQ(body->SleepDistanceSq, 10000.0f);
  for (const auto& buoy : body->Buoys) EXPECT_FALSE(buoy->PerTrianglePlanes);
  ASSERT_EQ(body->GetAnchorCount(), 1);
  const auto& anchor = body->GetAnchor(0);
  EXPECT_FLOAT_EQ(anchor.Slack, 0.5f);
  EXPECT_FLOAT_EQ(anchor.AnchorPoint.x, 20.0f);
  EXPECT_FLOAT_EQ(anchor.AnchorPoint.z, 0.0f);  // no ground: a flat sea floor at 0
  EXPECT_FLOAT_EQ(anchor.BodyPoint.z, 0.0f);    // box centre 1 plus its bottom -1
}

TEST_F(GameObjectsTest, PrepareGateNamesAGateWithoutModelOrBody) {
  PropModelSupport().Load = nullptr;
  auto* gate = Make<TLeftCheckpoint>("Gate7");
  // The library read the model already; take it away by making a gate from a bare library.
  library.reset();
  folder.Write("bare.xml", R"(<GameLibrary><Prop Handle="checkpoint_left"><Model Filename="buoy.phys"/></Prop></GameLibrary>)");
  library = std::make_unique<TGameLibrary>("bare.xml");
  auto* bare = Make<TLeftCheckpoint>("Gate8");
  Place(bare, Vec3Make(0, 0, 0), 0.0f);
  try {
    bare->PrepareGate();
    FAIL() << "a gate without model was prepared";
  } catch (const EEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Gate8\""), std::string::npos) << e.what();
  }
  EXPECT_NE(gate->GetProp()->GetModel(), nullptr);
}

// A gate whose Direction in the track's file points up (or down) is that file's error, not a
// failed check in the program.
TEST_F(GameObjectsTest, PrepareGateRefusesAVerticalGateNamingTrackAndGate) {
  for (const char* direction : {"X=\"0\" Y=\"0\" Z=\"1\"", "X=\"0\" Y=\"0\" Z=\"-2\""}) {
    SCOPED_TRACE(direction);
    folder.Write("track.xml", GameSceneText(GameObjectText("Gate3", "CheckpointLeft", "Race", "", "",
                                                           "X=\"0\" Y=\"0\" Z=\"0\"", direction,
                                                           "X=\"0\" Y=\"1\" Z=\"0\"")));
    scene->LoadGameScene("track.xml");
    auto* gate = dynamic_cast<TCheckpoint*>(scene->GetObject(0));
    ASSERT_NE(gate, nullptr);
    try {
      gate->PrepareGate();
      ADD_FAILURE() << "a vertical gate was prepared";
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), "TCheckpoint.PrepareGate: " + folder.Base() + "data/track.xml: gate \"Gate3\" points "
                             "straight up or down; its Direction needs a horizontal part");
    }
  }
}

TEST_F(GameObjectsTest, BoatIconShowsOnlyWithoutCraftAndTheCraftFollows) {
  BoatCraftLoader() = [](TSceneNode* parent, const std::string& name, const std::string& file) -> IBoatCraft* {
    auto* craft = parent->CreateChild<TFakeCraft>(name);
    craft->file = file;
    return craft;
  };
  folder.Write("boats/Racer.xml", "<Boat/>");
  folder.Write("boat.xml", GameSceneText(GameObjectText(
                               "Boat1", "Boat", "Boats", "", "<BoatFile>boats\\Racer.xml</BoatFile><SkinID>Blue</SkinID>",
                               "X=\"5\" Y=\"6\" Z=\"0\"", "X=\"1\" Y=\"0\" Z=\"0\"")));
  scene->LoadGameScene("boat.xml");
  auto* boat = dynamic_cast<TBoat*>(scene->GetObject(0));
  ASSERT_NE(boat, nullptr);
  auto* craft = dynamic_cast<TFakeCraft*>(boat->GetCraft());
  ASSERT_NE(craft, nullptr);
  EXPECT_EQ(craft->GetName(), "Boat1_Racer.xml");
  EXPECT_EQ(boat->BoatFile, "Racer.xml");
  EXPECT_EQ(boat->SkinID, "Blue");
  EXPECT_EQ(boat->GetSkinNum(), 1);
  EXPECT_FALSE(ModelVisible(boat->GetProp()));
  // Attributes come before the orientation: the craft gets it through the boat's world update.
  EXPECT_FLOAT_EQ(craft->GetWorldAxisY().x, 1.0f);
  EXPECT_FLOAT_EQ(craft->GetWorldPosition().y, 6.0f);

  boat->SetSkinID("blue");  // exact Ids only
  EXPECT_EQ(boat->SkinID, "");
  EXPECT_EQ(craft->skin, -1);
  boat->SetSkinNum(0);
  EXPECT_EQ(boat->SkinID, "Red");

  boat->SetBoatFile("");
  EXPECT_EQ(boat->GetCraft(), nullptr);
  EXPECT_TRUE(ModelVisible(boat->GetProp()));
  EXPECT_EQ(root.FindChild("Boat1_Racer.xml", false), nullptr);
  BoatCraftLoader() = nullptr;
}

// A craft file that does not load changes nothing: the boat keeps its craft, skin and file
// name, so a save never writes a name on which the next load of the scene fails.
TEST_F(GameObjectsTest, AFailedCraftLoadKeepsTheBoatAsItWas) {
  BoatCraftLoader() = [](TSceneNode* parent, const std::string& name, const std::string& file) -> IBoatCraft* {
    if (file.find("Broken") != std::string::npos) throw EEngineError("TWaterCraft.LoadBoat: " + file + ": damaged");
    return parent->CreateChild<TFakeCraft>(name);
  };
  auto* boat = Make<TBoat>("Boat1", "Boats");
  boat->SetBoatFile("boats/Racer.xml");
  boat->SetSkinID("Blue");
  IBoatCraft* craft = boat->GetCraft();
  ASSERT_NE(craft, nullptr);
  EXPECT_THROW(boat->SetBoatFile("boats/Broken.xml"), EEngineError);
  EXPECT_EQ(boat->BoatFile, "Racer.xml");
  EXPECT_EQ(boat->GetCraft(), craft);
  EXPECT_EQ(boat->SkinID, "Blue");
  EXPECT_FALSE(ModelVisible(boat->GetProp()));
  EXPECT_EQ(root.FindChild("Boat1_Broken.xml", false), nullptr);

  // Without a craft before, it stays without one and the icon shows.
  auto* bare = Make<TBoat>("Boat2", "Boats");
  EXPECT_THROW(bare->SetBoatFile("boats/Broken.xml"), EEngineError);
  EXPECT_EQ(bare->BoatFile, "");
  EXPECT_EQ(bare->GetCraft(), nullptr);
  EXPECT_TRUE(ModelVisible(bare->GetProp()));
  const std::string file = folder.Base() + "data/boats.xml";
  scene->Save(file);
  EXPECT_EQ(ReadSceneFileText(file).find("Broken"), std::string::npos);
  BoatCraftLoader() = nullptr;
}
